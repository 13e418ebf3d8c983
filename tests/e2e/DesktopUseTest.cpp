// The app as a new fan meets it on a desktop: started straight from a root shell, driven with the keyboard,
// with drawers that hold the screen while they are open, and with hosts that go away and come back.

#include "E2eHarness.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <set>

namespace e2e {
namespace {

const std::string kScreen = "AppRoot/MemberScreen";
const std::string kHub = "AppRoot/HubScreen";
constexpr int kEscape = 27;
constexpr int kTab = 9;
constexpr int kEnter = 13;

void key(AutomationClient& app, int code) {
    app.must({{"cmd", "key"}, {"code", code}});
}

std::string focusedPath(AutomationClient& app) {
    return app.must({{"cmd", "focus"}}).value("path").toString().toStdString();
}

bool webViewOpen(AutomationClient& app) {
    return app.must({{"cmd", "webview"}}).value("open").toBool();
}

// Regular files under `folder`, as paths relative to it.
std::vector<std::string> filesUnder(const std::filesystem::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            found.push_back(std::filesystem::relative(entry.path(), folder).string());
        }
    }
    return found;
}

// Opens a picker's drawer, waits until it is out (frame 9), and picks one entry.
void pick(AutomationClient& app, const std::string& drawer, const std::string& opener,
          const std::string& entry) {
    app.press(kScreen + "/" + drawer + "/" + opener);
    app.waitForFrame(kScreen + "/" + drawer, 9);
    app.press(kScreen + "/" + drawer + "/" + entry);
    app.waitForFrame(kScreen, 5);
}

TEST(DesktopUseTest, signUpAsRootOpensTheAlertPageEscapeLeadsBackToLoginAndNothingLeavesTheDataFolder) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only a run as root meets the web engine's sandbox refusal";
    }
    TempDir scratch;
    DemoHosts hosts(scratch.path() / "hosts");
    const auto env = scratch.path() / "env";
    // Started as a fan would from a root shell: without the run command's variable for the engine.
    AppRun run(hosts, scratch.path() / "app", env, {{"QTWEBENGINE_DISABLE_SANDBOX", std::nullopt}});
    AutomationClient app(run.automationPort());
    app.waitForFrame(kScreen, 2);
    app.press(kScreen + "/sign");
    app.waitForLabel(kScreen, "sign_up");

    // A character outside the Basic Multilingual Plane survives typing.
    app.type(kScreen + "/uname_txt", "пароль🎸");
    EXPECT_EQ(app.get(kScreen + "/uname_txt").value("text").toString().toStdString(), "пароль🎸");

    const std::string email = "root.fan@example.com";
    app.type(kScreen + "/email_txt", email);
    app.type(kScreen + "/email2", email);
    app.type(kScreen + "/pass_txt", "Quiet-2291-bell");
    app.type(kScreen + "/pass2_txt", "Quiet-2291-bell");
    app.type(kScreen + "/uname_txt", "rootfan");
    pick(app, "state_drawer", "stbtn", "content_mc2/OUT");
    pick(app, "age_drawer", "age_btn", "content_mc/b_13");
    pick(app, "gen_drawer", "gen_btn", "content_mc/mal");
    app.press(kScreen + "/submit_btn");
    app.waitForLabel(kScreen, "reg");
    ASSERT_TRUE(waitUntil([&] { return webViewOpen(app); }, 15s)) << "the rich web view never opened";
    app.waitForLog("web: page load completed", 30s);
    app.waitForLog("web: running as root: the web engine's sandbox is turned off", 1s);
    EXPECT_FALSE(run.process().waitExit(0ms)) << run.process().output();

    // Escape is the back key: the alert page has no history, so it closes; then the screen's way back.
    key(app, kEscape);
    ASSERT_TRUE(waitUntil([&] { return !webViewOpen(app); }, 10s)) << "Escape left the page open";
    key(app, kEscape);
    app.waitForLabel(kScreen, "login");

    app.must({{"cmd", "quit"}});
    EXPECT_EQ(run.process().waitExit(15s), 0) << run.process().output();
    for (const char* folder : {"home", "cache", "config", "data"}) {
        EXPECT_EQ(filesUnder(env / folder), std::vector<std::string>{}) << "written outside the data folder";
    }
}

TEST(DesktopUseTest, drawersHoldTheScreenAndTheKeyboardWalksAndPressesTheMenu) {
    TempDir scratch;
    DemoHosts hosts(scratch.path() / "hosts");
    AppRun run(hosts, scratch.path() / "app", scratch.path() / "env");
    AutomationClient app(run.automationPort());
    logInAsDemoFan(app);

    // An open drawer dims the hub: a tap on a hub button closes the drawer and leaves the hub where it is.
    app.press("AppRoot/ext/lnbtn");
    app.waitForFrame("AppRoot/ext", 9);
    const QJsonArray bounds = app.get(kHub + "/bio2").value("bounds").toArray();
    app.must({{"cmd", "tap"},
              {"x", bounds[0].toDouble() + bounds[2].toDouble() / 2},
              {"y", bounds[1].toDouble() + bounds[3].toDouble() / 2}});
    app.waitFor(
        "AppRoot/ext", [](const QJsonObject& o) { return o.value("frame").toInt() == 17; },
        "to close after the tap outside");
    EXPECT_EQ(app.get(kHub).value("frame").toInt(), 1);
    // Escape closes an open drawer too.
    app.press("AppRoot/ext/lnbtn");
    app.waitForFrame("AppRoot/ext", 9);
    key(app, kEscape);
    app.waitForFrame("AppRoot/ext", 17);
    EXPECT_EQ(app.get(kHub).value("frame").toInt(), 1);

    // Tab reaches every button of the menu.
    std::set<std::string> reached;
    for (int press = 0; press < 20; ++press) {
        key(app, kTab);
        reached.insert(focusedPath(app));
    }
    for (const char* button : {"vid", "liv", "photo", "bio2", "artist", "radio_btn", "order", "merch_cov"}) {
        EXPECT_TRUE(reached.count(kHub + "/" + button)) << button << " never took the focus";
    }
    // Shift+Tab walks back the other way.
    while (focusedPath(app) != kHub + "/liv") {
        key(app, kTab);
    }
    app.must({{"cmd", "key"}, {"code", kTab}, {"shift", true}});
    EXPECT_EQ(focusedPath(app), kHub + "/vid");

    // Enter presses the focused button; Escape leaves the section it opened.
    while (focusedPath(app) != kHub + "/bio2") {
        key(app, kTab);
    }
    key(app, kEnter);
    app.waitForLabel(kHub, "bio");
    key(app, kEscape);
    app.waitForFrame(kHub, 1);

    app.must({{"cmd", "quit"}});
    EXPECT_EQ(run.process().waitExit(15s), 0) << run.process().output();
}

TEST(DesktopUseTest, bannerShowsWhileTheHostsAreAwayAndGoesWhenTheyAnswerAgain) {
    TempDir scratch;
    DemoHosts hosts(scratch.path() / "hosts");
    AppRun run(hosts, scratch.path() / "app", scratch.path() / "env");
    AutomationClient app(run.automationPort());
    const std::string notice = "AppRoot/ConnectionNotice";
    app.waitForFrame(kScreen, 2);
    EXPECT_FALSE(app.get(notice + "/banner").value("shown").toBool());

    hosts.stop();
    // The login form asks for its picture: the request is refused.
    app.press(kScreen + "/log_btn");
    app.waitForLabel(kScreen, "login");
    const QJsonObject banner = app.waitFor(
        notice + "/banner", [](const QJsonObject& o) { return o.value("shown").toBool(); },
        "to show while the hosts are away");
    EXPECT_EQ(banner.value("text").toString().toStdString(), "Can't reach the server");
    // The banner covers no control of the screen.
    app.press(kScreen + "/exx");
    app.waitForFrame(kScreen, 2);

    hosts.restart();
    app.press(kScreen + "/log_btn");
    app.waitForLabel(kScreen, "login");
    app.waitFor(
        notice + "/banner", [](const QJsonObject& o) { return !o.value("shown").toBool(); },
        "to go at the next answer");

    app.must({{"cmd", "quit"}});
    EXPECT_EQ(run.process().waitExit(15s), 0) << run.process().output();
}

} // namespace
} // namespace e2e
