// A fan's first run on the real app against the demo hosts: sign-up with the three pickers, the alert page
// in the rich web view, login with the new account, and the automatic login of the next launch.
//
// Hosts: every test starts its own demo hosts on a free port range and points the app at them with
// --hosts-base-port, rather than taking the build's default ports. So these tests run beside each other and
// beside everything else under `ctest -j`, and never meet demo hosts a developer has running on the
// defaults. The option is only a test hook: the app accepts it only when the build's five hosts are the
// loopback defaults, and moves them only to other loopback ports.

#include "E2eHarness.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <fstream>
#include <iterator>

namespace e2e {
namespace {

const std::string kScreen = "AppRoot/MemberScreen";

// Opens a picker's drawer, waits until it is out (frame 9), and picks one entry.
void pick(AutomationClient& app, const std::string& drawer, const std::string& opener,
          const std::string& entry) {
    app.press(kScreen + "/" + drawer + "/" + opener);
    app.waitForFrame(kScreen + "/" + drawer, 9);
    app.press(kScreen + "/" + drawer + "/" + entry);
}

QJsonObject waitForText(AutomationClient& app, const std::string& path, const std::string& text) {
    return app.waitFor(
        path, [&text](const QJsonObject& o) { return o.value("text").toString().toStdString() == text; },
        "to read \"" + text + "\"");
}

// Files under `folder` whose bytes contain `secret`.
std::vector<std::string> filesContaining(const std::filesystem::path& folder, const std::string& secret) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.find(secret) != std::string::npos) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

TEST(SignUpFlowTest, signUpShowsAlertPageThenLoginIsRememberedAcrossLaunches) {
    const std::string email = "lark.listener@example.com";
    const std::string password = "Tulip-7781-moon";
    const std::string username = "larklistener";

    TempDir scratch;
    DemoHosts hosts(scratch.path() / "hosts");
    const auto appData = scratch.path() / "app";
    {
        AppRun run(hosts, appData, scratch.path() / "env");
        AutomationClient app(run.automationPort());
        app.waitForFrame(kScreen, 2);
        // The web engine comes with the first page, not at launch.
        EXPECT_FALSE(run.process().hasLoaded("libQt6WebEngineCore"));

        app.press(kScreen + "/sign");
        app.waitForLabel(kScreen, "sign_up");
        app.type(kScreen + "/email_txt", email);
        app.type(kScreen + "/email2", email);
        app.type(kScreen + "/pass_txt", password);
        app.type(kScreen + "/pass2_txt", password);
        app.type(kScreen + "/uname_txt", username);
        pick(app, "state_drawer", "stbtn", "content_mc2/CA");
        waitForText(app, kScreen + "/sent2", "CA");
        pick(app, "age_drawer", "age_btn", "content_mc/b_28");
        waitForText(app, kScreen + "/sent_age", "28-40");
        pick(app, "gen_drawer", "gen_btn", "content_mc/fem");
        waitForText(app, kScreen + "/gen_age", "Female");
        app.press(kScreen + "/submit_btn");
        app.waitForLabel(kScreen, "reg");

        // The alert page for the new member is open in the rich web view over the whole app.
        QJsonObject view;
        ASSERT_TRUE(waitUntil(
            [&] {
                return (view = app.must({{"cmd", "webview"}})).value("open").toBool();
            },
            15s))
            << "the rich web view never opened";
        EXPECT_NE(view.value("url").toString().toStdString().find("/send_app_alert.php?id=" + username +
                                                                  "*demo01*CA"),
                  std::string::npos)
            << view.value("url").toString().toStdString();
        app.waitForLog("web: page load completed", 30s);
        EXPECT_TRUE(run.process().hasLoaded("libQt6WebEngineCore"));

        // The back key walks the page history, then closes the view on its first page.
        for (int press = 0; press < 5; ++press) {
            const QJsonObject before = app.must({{"cmd", "webview"}});
            if (!before.value("open").toBool()) {
                break;
            }
            app.must({{"cmd", "webback"}});
            waitUntil(
                [&] {
                    const QJsonObject now = app.must({{"cmd", "webview"}});
                    return !now.value("open").toBool() || now.value("url") != before.value("url");
                },
                10s);
        }
        ASSERT_FALSE(app.must({{"cmd", "webview"}}).value("open").toBool())
            << "the back key never closed the view";

        app.press(kScreen + "/bakbtn");
        app.waitForLabel(kScreen, "login");
        app.type(kScreen + "/email", email);
        app.type(kScreen + "/password_txt", password);
        app.press(kScreen + "/submit_btn");
        app.waitForLabel("AppRoot", "start");

        app.must({{"cmd", "quit"}});
        EXPECT_EQ(run.process().waitExit(15s), 0) << run.process().output();
    }
    {
        // Nothing is typed this time: the stored credential logs the member in by itself.
        AppRun run(hosts, appData, scratch.path() / "env");
        AutomationClient app(run.automationPort());
        app.waitForLabel("AppRoot", "start", 30s);
        app.must({{"cmd", "quit"}});
        EXPECT_EQ(run.process().waitExit(15s), 0) << run.process().output();
    }
    EXPECT_EQ(filesContaining(appData, password), std::vector<std::string>{})
        << "the password lies in clear text";
}

} // namespace
} // namespace e2e
