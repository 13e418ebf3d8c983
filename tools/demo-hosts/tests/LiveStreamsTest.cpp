/*
 * Checks the live side of the hosts: the break and schedule switches, the view counter, the stored
 * schedule and the RTMP server. Tests set a switch through /demo/live and then read its effect
 * through the endpoints that report it, so the order of the posts is part of each test. The
 * database test works on DemoStore directly, and the last test probes a real port on the loopback
 * address.
 */
#include "TestService.h"

#include "demohosts/DemoStore.h"
#include "demohosts/LiveServer.h"
#include "demohosts/SampleContent.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace demohosts::test {
namespace {

using H = HostKind;

// Tries a TCP connection to the loopback address and reports whether it was accepted. The
// descriptor is closed on either outcome, after the result has been kept.
bool listensOn(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

FormPairs check() {
    return {{"requester", "BR_THROU"}, {"art_id", "demo01"}};
}

TEST(LiveStreamsTest, theBreakSwitchAnswersTheChecksOnOffAndOnce) {
    TestService service;
    // Each call is a real check and can change the state: after "once" the first check uses the
    // break up. A further call added between the expectations would shift their results.
    const auto breakState = [&] { return service.post(H::AppServices, "/chk_brk.php", check())["st_BREK"]; };
    EXPECT_EQ(breakState(), "no");
    EXPECT_EQ(service.post(H::AppServices, "/demo/live", {{"break", "on"}})["break"], "on");
    // Asked twice to show that "on" lasts, in contrast to "once" below.
    EXPECT_EQ(breakState(), "readdy");
    EXPECT_EQ(breakState(), "readdy");
    EXPECT_EQ(service.post(H::AppServices, "/chk_brk.php",
                           {{"requester", "BR_THROU"}, {"art_id", "other"}})["st_BREK"],
              "no")
        << "another artist has no break";
    service.post(H::AppServices, "/demo/live", {{"break", "once"}});
    EXPECT_EQ(breakState(), "readdy");
    EXPECT_EQ(breakState(), "no");
    // An unknown value is answered with an error and leaves the switch as it was, here at "no"
    // because the single break has been used.
    EXPECT_EQ(service.post(H::AppServices, "/demo/live", {{"break", "sometimes"}})["status"], "error");
    EXPECT_EQ(breakState(), "no");
}

TEST(LiveStreamsTest, theScheduleSwitchChoosesWhatStreamInfoNames) {
    TestService service;
    const FormPairs info{{"post_code", "stream_infoready"}, {"art_id", "demo01"}};
    // With "flyer" the reply names a picture in flyernm, with "noflyer" it gives the time as text
    // in timdayinfo, and with "none" it only says "no".
    service.post(H::AppServices, "/demo/live", {{"schedule", "flyer"}});
    auto reply = service.post(H::AppServices, "/stream_info.php", info);
    EXPECT_EQ(reply["thefy"], "yes");
    EXPECT_FALSE(reply["flyernm"].empty());
    service.post(H::AppServices, "/demo/live", {{"schedule", "noflyer"}});
    reply = service.post(H::AppServices, "/stream_info.php", info);
    EXPECT_EQ(reply["thefy"], "no");
    EXPECT_FALSE(reply["timdayinfo"].empty());
    service.post(H::AppServices, "/demo/live", {{"schedule", "none"}});
    EXPECT_EQ(service.post(H::AppServices, "/stream_info.php", info)["msg"], "no");

    const FormPairs watch{{"post_code", "stream_infoready2"}, {"art_id", "demo01"}};
    // The schedule was left at "none" above, so it is set again before the watch switch is read.
    service.post(H::AppServices, "/demo/live", {{"schedule", "next"}, {"watch", "web"}});
    EXPECT_EQ(service.post(H::AppServices, "/stream_info.php", watch)["msg"], "web");
    service.post(H::AppServices, "/demo/live", {{"watch", "app"}});
    reply = service.post(H::AppServices, "/stream_info.php", watch);
    // For watching in the app, msg is empty and the details are in "all"; for the web, msg itself
    // says so.
    EXPECT_EQ(reply["msg"], "");
    EXPECT_FALSE(reply["all"].empty());

    const FormPairs count{{"post_code", "add_count"}, {"artid", "demo01"}, {"stream", "1"}};
    // The starting number is not assumed. Only the step is checked: each add_count request raises
    // the views by one.
    const int first = std::stoi(service.post(H::AppServices, "/stream_info.php", count)["views"]);
    EXPECT_EQ(std::stoi(service.post(H::AppServices, "/stream_info.php", count)["views"]), first + 1);
}

TEST(LiveStreamsTest, aDatabaseFromAnEarlierBuildKeepsItsScheduleAndTakesTheCurrentTexts) {
    TempDir folder;
    SampleContent content = makeSampleContent({"demo01", "Nova Lark", "Paper Moons"});
    ASSERT_FALSE(content.streams.empty());
    // The current text is kept aside so that it can be put back before the second prepare; the two
    // runs then differ in this text alone.
    const std::string today = content.streams.front().info;
    content.streams.front().info = "Friday 8pm, an old text";
    std::int64_t startsAt = 0;
    {
        // The inner block ends this store's life before the same file is opened again, as a
        // restart would.
        DemoStore earlier(folder.path() / "demo-hosts.sqlite");
        earlier.prepare(content);
        const auto stream = earlier.nextStream(0, true);
        ASSERT_TRUE(stream);
        EXPECT_EQ(stream->info, "Friday 8pm, an old text");
        startsAt = stream->startsAt;
    }
    content.streams.front().info = today;
    DemoStore later(folder.path() / "demo-hosts.sqlite");
    // Preparing a filled database has two duties: refresh the stream's text and leave its start
    // time alone. The checks below cover both.
    later.prepare(content);
    const auto stream = later.nextStream(0, true);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->info, today);
    EXPECT_EQ(stream->startsAt, startsAt) << "the schedule stays as it was made";
    // With false, nextStream gives the last sample stream, where true gave the first.
    EXPECT_EQ(later.nextStream(0, false)->info, content.streams.back().info);
}

TEST(LiveStreamsTest, theRtmpServerRunsWithTheHostsAndTheProfileNamesIt) {
    TestService service([](ServiceConfig& config) { config.liveStreams = true; });
    const LiveServer* live = service.hosts().liveServer();
    ASSERT_NE(live, nullptr) << "nginx with the RTMP module is a listed package";
    // Read while the server is running and kept in a variable, because the port is probed again
    // after the stop.
    const int port = service.hosts().livePort();
    EXPECT_TRUE(listensOn(port));
    // The address is a host, a port and the application path, without a scheme in front.
    EXPECT_EQ(service.post(H::Network, "/get_swf.php", {{"parse_var", "swfff"}})["theserver"],
              "127.0.0.1:" + std::to_string(port) + "/live");
    service.hosts().stop();
    EXPECT_FALSE(listensOn(port)) << "the RTMP server stops with the hosts";
}

} // namespace
} // namespace demohosts::test
