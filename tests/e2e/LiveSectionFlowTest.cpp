// The live section on the real app against the demo hosts with their RTMP server and publishers: the
// scheduled stream with its flyer, through its advert, playing for real beside its wall, which takes the
// fan's comment; and the live channel, which a break switched on at the hosts ends within one check, the
// advert runs, and the channel plays again.

#include "E2eHarness.h"

#include <gtest/gtest.h>

#include <QJsonObject>

namespace e2e {
namespace {

const std::string kHub = "AppRoot/HubScreen";
const std::string kInfo = kHub + "/StreamInfoScreen";
const std::string kView = kInfo + "/view";
const std::string kPlayer = kView + "/player";
const std::string kChannel = kInfo + "/channel";
constexpr int kAppServicesHost = 0;

// Waits until the live surface of a player draws pictures, and then for more of them: the stream advances.
void expectPlaying(AutomationClient& app, const std::string& player, const std::string& streamName) {
    const QJsonObject first = app.waitFor(
        player + "/stream_video",
        [](const QJsonObject& o) {
            return o.value("state").toString() == "playing" && o.value("framesDrawn").toInt() > 0;
        },
        "to draw the stream's pictures", 20s);
    EXPECT_TRUE(first.value("source").toString().endsWith(QString::fromStdString(" " + streamName)))
        << first.value("source").toString().toStdString();
    const int drawn = first.value("framesDrawn").toInt();
    app.waitFor(
        player + "/stream_video",
        [drawn](const QJsonObject& o) { return o.value("framesDrawn").toInt() >= drawn + 10; },
        "to keep drawing new pictures", 10s);
}

TEST(LiveSectionFlowTest, theScheduledStreamPlaysAfterItsAdvertAndTheChannelResumesAfterABreak) {
    TempDir scratch;
    DemoHosts hosts(scratch.path() / "hosts", true);
    ASSERT_TRUE(hosts.post(kAppServicesHost, "/demo/live", "schedule=flyer&break=off&watch=app"));
    AppRun run(hosts, scratch.path() / "app", scratch.path() / "env");
    AutomationClient app(run.automationPort());
    logInAsDemoFan(app);

    // The scheduled stream: details with its flyer, the offer, the advert, then the stream itself.
    app.press(kHub + "/liv");
    app.waitForLabel(kHub, "Live");
    app.waitFor(
        kInfo + "/flyer", [](const QJsonObject& o) { return o.value("loaded").toBool(); },
        "to load the flyer");
    const std::string streamName = app.get(kInfo + "/stream_nm").value("text").toString().toStdString();
    ASSERT_FALSE(streamName.empty());
    app.press(kInfo + "/flyer");
    app.waitForFrame(kInfo, 2);
    EXPECT_EQ(app.get(kInfo + "/substream").value("text").toString(), "View This Stream");
    app.press(kInfo + "/sbut");
    app.waitForFrame(kView, 2);
    app.waitForFrame(kView, 3, 30s);
    expectPlaying(app, kPlayer, "QOR" + streamName + "demo01");

    // While it plays, its wall shows beside it, and a comment posted through the form reaches the wall
    // within one refresh: the hosts keep it under the stream's name.
    app.waitFor(
        kView + "/StreamCommentsList/comm_txt",
        [](const QJsonObject& o) { return o.value("shown").toBool(); }, "to show the stream's wall");
    postCommentAndSeeItOnTheWall(app, kView + "/StreamCommentForm", kView + "/StreamCommentsList",
                                 "Hello <i>stream</i> from the e2e fan");
    EXPECT_EQ(app.get(kPlayer + "/stream_video").value("state").toString(), "playing")
        << "posting leaves the stream playing";
    app.press(kPlayer + "/bbback");
    app.waitForFrame(kHub, 1);

    // The channel: the advert first, then the channel, until a break.
    app.press(kHub + "/liv");
    app.waitForLabel(kHub, "Live");
    app.press(kInfo + "/livv");
    app.waitForFrame(kInfo, 5, 30s);
    expectPlaying(app, kChannel, "QORNova Lark");
    ASSERT_TRUE(hosts.post(kAppServicesHost, "/demo/live", "break=once"));
    app.waitForFrame(kInfo, 4, 5s); // one check every three seconds
    app.waitForFrame(kInfo, 5, 30s);
    expectPlaying(app, kChannel, "QORNova Lark");
    app.press(kChannel + "/bbback");
    app.waitForFrame(kInfo, 4);
    app.press(kInfo + "/adback");
    app.waitForFrame(kHub, 1);
    for (const std::string& line : app.log()) {
        EXPECT_EQ(line.find("NetStream.Play.StreamNotFound"), std::string::npos) << line;
    }
}

} // namespace
} // namespace e2e
