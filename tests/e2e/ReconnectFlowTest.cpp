// The real app against demo hosts that stop and come back on the same ports: the radio, a live channel, the
// album list and the store's list each pick up by themselves within a few seconds of the return, and the
// banner "Can't reach the server" goes. The time from the return to sound, to the first live picture and
// to a filled list is printed for the record.

#include "E2eHarness.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

namespace e2e {
namespace {

const std::string kHub = "AppRoot/HubScreen";
const std::string kRadio = kHub + "/RadioPlayer";
const std::string kNotice = "AppRoot/ConnectionNotice";
const std::string kInfo = kHub + "/StreamInfoScreen";
const std::string kChannel = kInfo + "/channel";
const std::string kAlbumRows = kHub + "/album_list/kinetic/content";
const std::string kStoreRows = kHub + "/StoreScreen/catalogue/kinetic/content";
constexpr int kAppServicesHost = 0;
// The hosts stay away this long: long enough for the app to notice, short enough that the probe's
// back-off (1, 2, 4 s) finds them back within a few seconds.
constexpr auto kOutage = 3s;
// What "by itself within a few seconds" allows, from the hosts' return.
constexpr auto kPickUp = 12s;

using Clock = std::chrono::steady_clock;

bool bannerUp(AutomationClient& app) {
    return app.get(kNotice).value("label").toString().contains("unreachable");
}

void expectBannerGoes(AutomationClient& app) {
    EXPECT_TRUE(waitUntil([&] { return !bannerUp(app); }, kPickUp)) << "the banner stays up";
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void record(const std::string& what, double seconds) {
    std::cout << "[figure] from the hosts' return to " << what << ": " << seconds << " s" << std::endl;
    ::testing::Test::RecordProperty(what, std::to_string(seconds));
}

TEST(ReconnectFlowTest, theRadiosSongAskedForDuringTheOutagePlaysOnceTheHostsAreBack) {
    TempDir scratch;
    DemoHosts hosts(scratch.path() / "hosts");
    AppRun run(hosts, scratch.path() / "app", scratch.path() / "env");
    AutomationClient app(run.automationPort());
    logInAsDemoFan(app);
    app.press(kHub + "/radio_btn");
    app.waitForLabel(kRadio, "playing");
    QJsonObject first;
    ASSERT_TRUE(waitUntil([&] { return !(first = app.playingSound()).isEmpty(); }, 20s))
        << run.process().output();

    hosts.stop();
    app.press(kRadio + "/nextBtn");
    ASSERT_TRUE(waitUntil([&] { return bannerUp(app); }, 10s)) << "the banner comes with the failure";
    EXPECT_TRUE(app.playingSound().isEmpty()) << "the next song cannot play while the hosts are away";
    std::this_thread::sleep_for(kOutage);

    hosts.restart();
    const auto back = Clock::now();
    QJsonObject now;
    ASSERT_TRUE(waitUntil(
        [&] {
            now = app.playingSound();
            return !now.isEmpty() && now.value("url") != first.value("url") &&
                   now.value("positionMs").toInt() > 0;
        },
        kPickUp))
        << "the second song does not play by itself";
    record("sound", secondsSince(back));
    expectBannerGoes(app);
}

TEST(ReconnectFlowTest, aLiveChannelReconnectsOverItsLastPictureOnceTheHostsAreBack) {
    TempDir scratch;
    DemoHosts hosts(scratch.path() / "hosts", true);
    ASSERT_TRUE(hosts.post(kAppServicesHost, "/demo/live", "schedule=flyer&break=off&watch=app"));
    AppRun run(hosts, scratch.path() / "app", scratch.path() / "env");
    AutomationClient app(run.automationPort());
    logInAsDemoFan(app);
    app.press(kHub + "/liv");
    app.waitForLabel(kHub, "Live");
    app.press(kInfo + "/livv");
    app.waitForFrame(kInfo, 5, 30s);
    app.waitFor(
        kChannel + "/stream_video",
        [](const QJsonObject& o) {
            return o.value("state").toString() == "playing" && o.value("framesDrawn").toInt() > 0;
        },
        "to draw the channel's pictures", 20s);

    hosts.stop();
    app.waitFor(
        kChannel + "/reconnect_txt",
        [](const QJsonObject& o) { return o.value("text").toString() == "Reconnecting…"; },
        "to say it reconnects", 10s);
    EXPECT_TRUE(app.get(kChannel + "/stream_video").value("framesDrawn").toInt() > 0)
        << "the last picture stays";
    std::this_thread::sleep_for(kOutage);

    hosts.restart();
    // The demo's live switches live in memory: the channel is on air again, without a break.
    ASSERT_TRUE(hosts.post(kAppServicesHost, "/demo/live", "schedule=flyer&break=off&watch=app"));
    const auto back = Clock::now();
    ASSERT_TRUE(waitUntil(
        [&] {
            const QJsonObject text = app.get(kChannel + "/reconnect_txt");
            const QJsonObject video = app.get(kChannel + "/stream_video");
            return text.value("text").toString().isEmpty() && video.value("state").toString() == "playing" &&
                   video.value("framesDrawn").toInt() > 0;
        },
        kPickUp + 10s))
        << "the channel does not come back by itself";
    record("the first live picture", secondsSince(back));
    EXPECT_EQ(app.get(kInfo).value("frame").toInt(), 5) << "still on the channel";
    bool logged = false;
    for (const std::string& line : app.log()) {
        logged = logged || line.find("reconnecting in") != std::string::npos;
    }
    EXPECT_TRUE(logged) << "the debug log tells of the reconnection";
    expectBannerGoes(app);
}

TEST(ReconnectFlowTest, theAlbumListAndTheStoreListAskedForDuringTheOutageFillOnceTheHostsAreBack) {
    struct Case {
        const char* entry;
        const char* section;
        std::string firstRow;
    };
    for (const Case& c : {Case{"my_list", "list", kAlbumRows + "/album_0"},
                          Case{"art_list", "music", kStoreRows + "/product_0"}}) {
        SCOPED_TRACE(c.entry);
        TempDir scratch;
        DemoHosts hosts(scratch.path() / "hosts");
        AppRun run(hosts, scratch.path() / "app", scratch.path() / "env");
        AutomationClient app(run.automationPort());
        logInAsDemoFan(app);

        hosts.stop();
        openFromListDrawer(app, c.entry, c.section);
        ASSERT_TRUE(waitUntil([&] { return bannerUp(app); }, 10s));
        std::this_thread::sleep_for(kOutage);
        EXPECT_FALSE(app.get(c.firstRow).value("ok").toBool()) << "no row while the hosts are away";

        hosts.restart();
        const auto back = Clock::now();
        app.waitFor(
            c.firstRow, [](const QJsonObject& o) { return o.value("ok").toBool(); }, "to fill the list",
            kPickUp);
        record(std::string("a filled list (") + c.section + ")", secondsSince(back));
        expectBannerGoes(app);
    }
}

} // namespace
} // namespace e2e
