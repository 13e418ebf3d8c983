// The demo fan's run on the real app against the demo hosts: login, the hub menu with its advert, the
// biography, the photos page (which logs the member out), the video section, and the exit sequence that
// ends the process by itself; the next launch then starts logged out.
//
// Hosts: every test starts its own demo hosts on a free port range and points the app at them with
// --hosts-base-port, rather than taking the build's default ports. So these tests run beside each other and
// beside everything else under `ctest -j`, and never meet demo hosts a developer has running on the
// defaults. The option is only a test hook: the app accepts it only when the build's five hosts are the
// loopback defaults, and moves them only to other loopback ports.

#include "E2eHarness.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

namespace e2e {
namespace {

const std::string kHub = "AppRoot/HubScreen";
constexpr int kNetworkHost = 2;

// Who the demo hosts take for the logged-in member: the subscriber details they give, or "none".
std::string subscriberOnHosts(const DemoHosts& hosts) {
    return hosts.post(kNetworkHost, "/get_swf2.php", "parse_var=swfff5&app_id=demo01").value_or("no reply");
}

TEST(HubExitFlowTest, hubSectionsThenExitCountdownEndsTheRunLoggedOut) {
    TempDir scratch;
    DemoHosts hosts(scratch.path() / "hosts");
    const auto appData = scratch.path() / "app";
    {
        AppRun run(hosts, appData, scratch.path() / "env");
        AutomationClient app(run.automationPort());
        logInAsDemoFan(app);
        // No page has been opened in the rich web view: its engine is not loaded.
        EXPECT_FALSE(run.process().hasLoaded("libQt6WebEngineCore"));

        const QJsonObject advert = app.waitFor(
            kHub + "/advert", [](const QJsonObject& o) { return o.value("loaded").toBool(); },
            "to load its picture");
        // The advert's JPEG was read by the JPEG plugin alone, and the window icon is PNGs: neither Qt SVG
        // nor any other image plugin was loaded on the way.
        for (const char* unused : {"libQt6Svg", "libqsvg", "libqgif", "libqico"}) {
            EXPECT_FALSE(run.process().hasLoaded(unused)) << unused;
        }
        EXPECT_NE(advert.value("url").toString().toStdString().find(
                      "127.0.0.1:" + std::to_string(hosts.basePort() + 3) + "/app_ads/"),
                  std::string::npos)
            << advert.value("url").toString().toStdString();

        app.press(kHub + "/bio2");
        app.waitForLabel(kHub, "bio");
        app.waitFor(
            kHub + "/bio",
            [](const QJsonObject& o) { return !o.value("text").toString().trimmed().isEmpty(); },
            "to show the biography");
        app.press(kHub + "/bicc");
        app.waitForFrame(kHub, 1);

        // The photos frame logs the member out: the hosts forget who is logged in.
        ASSERT_NE(subscriberOnHosts(hosts).find("sub_email=fan%40example.com"), std::string::npos)
            << subscriberOnHosts(hosts);
        app.press(kHub + "/photo");
        app.waitForFrame(kHub, 14);
        EXPECT_TRUE(waitUntil([&] { return subscriberOnHosts(hosts) == "ads_flash=none"; }, 15s))
            << subscriberOnHosts(hosts);
        app.press(kHub + "/bbg");
        app.waitForFrame(kHub, 1);

        app.press(kHub + "/vid");
        app.waitForLabel(kHub, "vid");
        app.press(kHub + "/VideoSectionScreen/baky");
        app.waitForFrame(kHub, 1);

        // The video section leads through its advert to the hub's video advert, which plays with its
        // countdown; at 0 the app's video page opens and the advert stays.
        app.press(kHub + "/vid");
        app.waitForLabel(kHub, "vid");
        app.waitFor(
            kHub + "/VideoSectionScreen/ply",
            [](const QJsonObject& o) { return o.value("visible").toBool(); }, "to offer the video");
        app.press(kHub + "/VideoSectionScreen/ply");
        app.waitForLabel(kHub, "newvid", 30s);
        app.waitFor(
            kHub + "/myVideo_1",
            [](const QJsonObject& o) {
                return o.value("state").toString() == "playing" && o.value("hasFrame").toBool();
            },
            "to play the advert");
        // The media framework loaded no provider of devices the app has no use for, nor the Vulkan drivers,
        // and decoded the advert's H.264 and AAC without the libav plugin and the libraries it brings.
        for (const char* unused : {"libgstvulkan", "libvulkan_", "libLLVM", "libgstdecklink",
                                   "libgstvideo4linux2", "libgstlibav", "libavfilter"}) {
            EXPECT_FALSE(run.process().hasLoaded(unused)) << unused;
        }
        app.waitFor(
            kHub + "/long_txt", [](const QJsonObject& o) { return o.value("text").toString() == "0"; },
            "to count the advert down to 0", 15s);
        EXPECT_TRUE(waitUntil(
            [&] {
                for (const auto& page : app.must(QJsonObject{{"cmd", "opened"}}).value("pages").toArray()) {
                    if (page.toString().contains("/app_video.php?id=")) {
                        return true;
                    }
                }
                return false;
            },
            5s));
        EXPECT_EQ(app.get(kHub).value("label").toString(), "newvid") << "the advert stays after its end";
        app.press(kHub + "/adback");
        app.waitForFrame(kHub, 1);

        app.press("AppRoot/ext/lnbtn");
        app.waitForFrame("AppRoot/ext", 9);
        app.press("AppRoot/ext/ebtn");
        const auto pressedExit = std::chrono::steady_clock::now();
        app.waitForLabel("AppRoot", "exit");

        // The countdown runs down on the exit frame.
        const int first = app.waitFor(
                                 "AppRoot/text1",
                                 [](const QJsonObject& o) {
                                     const int left = o.value("text").toString().toInt();
                                     return left >= 1 && left <= 5;
                                 },
                                 "to count down from 5")
                              .value("text")
                              .toString()
                              .toInt();
        if (first > 1) {
            app.waitFor(
                "AppRoot/text1",
                [first](const QJsonObject& o) {
                    const int left = o.value("text").toString().toInt();
                    return left >= 1 && left < first;
                },
                "to count below " + std::to_string(first), 3s);
        }

        // The run ends by itself, with a clean status, within 10 s of the exit button.
        const auto left =
            std::chrono::duration_cast<Duration>(10s - (std::chrono::steady_clock::now() - pressedExit));
        EXPECT_EQ(run.process().waitExit(std::max(left, Duration(0))), 0) << run.process().output();
    }
    {
        AppRun run(hosts, appData, scratch.path() / "env");
        AutomationClient app(run.automationPort());
        app.waitForFrame("AppRoot/MemberScreen", 2, 30s);
        EXPECT_EQ(app.get("AppRoot").value("frame").toInt(), 1);
        app.must({{"cmd", "quit"}});
        EXPECT_EQ(run.process().waitExit(15s), 0) << run.process().output();
    }
}

} // namespace
} // namespace e2e
