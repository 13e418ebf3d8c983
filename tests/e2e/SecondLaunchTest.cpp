// A second launch on the data folder of a running app raises its window and ends with status 0, so two
// radios never play at once; a launch on another data folder is an app of its own.

#include "E2eHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

namespace e2e {
namespace {

bool logHas(AutomationClient& app, const std::string& needle) {
    const auto lines = app.log();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(needle) != std::string::npos; });
}

TEST(SecondLaunchTest, aSecondLaunchOnTheSameDataFolderRaisesTheFirstAndEndsWhileAnotherFolderRunsApart) {
    TempDir scratch;
    DemoHosts hosts(scratch.path() / "hosts");
    const auto dataDir = scratch.path() / "app";
    AppRun first(hosts, dataDir, scratch.path() / "env");
    AutomationClient app(first.automationPort());
    const std::string raised = "a second launch with this data folder raised the window";
    EXPECT_FALSE(logHas(app, raised));

    // Named another way, the folder is the same.
    const std::string sameFolder = (dataDir / "." / "").string();
    ChildProcess second(ARTIST_APP_BINARY, {"--data-dir", sameFolder, "--no-position"},
                        {{"QT_QPA_PLATFORM", "offscreen"},
                         {"HOME", (scratch.path() / "env" / "home").string()},
                         {"XDG_RUNTIME_DIR", (scratch.path() / "env" / "runtime").string()},
                         {"DBUS_SESSION_BUS_ADDRESS", std::nullopt}});
    const auto status = second.waitExit(30s);
    ASSERT_TRUE(status.has_value()) << "the second launch keeps running:\n" << second.output();
    EXPECT_EQ(*status, 0) << second.output();
    EXPECT_TRUE(waitUntil([&] { return logHas(app, raised); }, 10s)) << "the first app was not asked";

    AppRun other(hosts, scratch.path() / "other", scratch.path() / "env2");
    AutomationClient otherApp(other.automationPort());
    EXPECT_TRUE(otherApp.log().size() > 0) << "another data folder starts an app of its own";
    EXPECT_FALSE(logHas(otherApp, raised));
    EXPECT_FALSE(first.process().waitExit(0ms).has_value()) << "the first app still runs";
}

// On a desktop session the protected store's key is fetched just after the first frame: a login saved there
// is still found by the next launch, which goes from its Connecting frame straight to the hub.
TEST(SecondLaunchTest, aLoginSavedOnADesktopSessionLogsTheNextLaunchIn) {
    TempDir scratch;
    SessionBus bus(scratch.path() / "bus");
    DemoHosts hosts(scratch.path() / "hosts");
    const std::map<std::string, std::optional<std::string>> desktop = {
        {"DBUS_SESSION_BUS_ADDRESS", bus.address()}};
    {
        AppRun first(hosts, scratch.path() / "app", scratch.path() / "env", desktop);
        AutomationClient app(first.automationPort());
        logInAsDemoFan(app);
    }
    AppRun next(hosts, scratch.path() / "app", scratch.path() / "env", desktop);
    AutomationClient app(next.automationPort());
    app.waitForLabel("AppRoot", "start", 30s);
    app.waitForFrame("AppRoot/HubScreen", 1, 30s);
    EXPECT_FALSE(logHas(app, "no keychain (no session bus)")) << "the store's key was asked of the bus";
}

} // namespace
} // namespace e2e
