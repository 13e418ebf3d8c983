// The app as the desktop's media controls see it: on a private session bus, playerctl (the client desktops
// use) reads the radio's and the album track player's status and song, and pauses, resumes, skips, seeks
// and turns the volume down; each request reaches the sound as the player's own control would.

#include "E2eHarness.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <sstream>
#include <string>
#include <vector>

namespace e2e {
namespace {

// Two tests start the app with a private bus's address in its environment and then watch the same
// sound from two sides. Requests go in through playerctl, while the automation client and the demo
// hosts' list of plays show what came of them. Each test first brings a player to its "playing"
// label and then hands it to checkThePlayer, whose steps build on one another: the state one step
// leaves is where the next begins. A request over the bus takes effect some time after playerctl
// returns, so results are mostly polled rather than read once.
const std::string kHub = "AppRoot/HubScreen";
const std::string kRadio = kHub + "/RadioPlayer";
const std::string kList = kHub + "/album_list";
const std::string kAlbum = kList + "/AlbumAppRoot";
const std::string kTrackPlayer = kAlbum + "/AlbumPlayerPanel/AlbumTrackPlayer";
constexpr int kNetworkHost = 2;

// Cuts newlines and spaces from the end only: "Paused\n" becomes "Paused", which lets callers
// compare with ==. The empty() test comes first because back() is undefined on an empty string, as
// text of nothing but blanks becomes.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// playerctl on the private bus, for the app's player only.
class Desktop {
public:
    // The player's name ends in the process id, so for pid 4321 it ends in "instance4321" and
    // requests reach that run alone. The bus is kept by reference and must outlive this object.
    Desktop(const SessionBus& bus, pid_t appPid)
        : m_bus(bus), m_player("org.novalark.FanApp.instance" + std::to_string(appPid)) {}

    // Runs one playerctl process per request, the player option ahead of the caller's arguments.
    // The exit status is not passed on, so callers judge a request by the text or by its effect on
    // the app.
    std::string ask(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--player=" + m_player};
        all.insert(all.end(), args.begin(), args.end());
        const ToolRun run =
            runTool("/usr/bin/playerctl", all, {{"DBUS_SESSION_BUS_ADDRESS", m_bus.address()}});
        return trimmed(run.output);
    }
    void tell(const std::vector<std::string>& args) { ask(args); }
    std::string status() { return ask({"status"}); }
    std::string metadata(const std::string& key) { return ask({"metadata", key}); }
    bool waitForStatus(const std::string& wanted, Duration timeout = 15s) {
        return waitUntil([&] { return status() == wanted; }, timeout);
    }

private:
    const SessionBus& m_bus;
    std::string m_player;
};

// The songs of the radio play reports the hosts received, oldest first.
std::vector<std::string> radioPlays(const DemoHosts& hosts) {
    std::vector<std::string> songs;
    // No reply reads as an empty list, so a caller that polls simply tries again.
    std::istringstream lines(hosts.get(kNetworkHost, "/plays/list").value_or(""));
    for (std::string line; std::getline(lines, line);) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (line.rfind("kind=radio&", 0) == 0) {
            // The song runs from after "&song=" (6 characters) to the end of the line:
            // "&song=A%20B" gives "A%20B", decoded below to "A B".
            const std::string encoded = line.substr(line.find("&song=") + 6);
            songs.push_back(QUrl::fromPercentEncoding(QByteArray::fromStdString(encoded)).toStdString());
        }
    }
    return songs;
}

// The sound heard now, whatever its phase, or an empty object: the newest that is not closed.
QJsonObject heardSound(AutomationClient& app) {
    QJsonObject heard;
    for (const auto& entry : app.must({{"cmd", "sounds"}}).value("sounds").toArray()) {
        const QJsonObject sound = entry.toObject();
        // Only a sound in the state "playing" counts, and the first such entry wins. A paused
        // sound therefore gives the empty object, which checkThePlayer relies on after its pause.
        if (sound.value("state").toString() == "playing") {
            return sound;
        }
    }
    return heard;
}

// Gives -1 when no sound is playing, which keeps that case apart from 0, a sound at its very
// start.
int positionOf(AutomationClient& app) {
    return heardSound(app).value("positionMs").toInt(-1);
}

// What every player owes the desktop: its song, pause, play resuming, Next, Previous, a seek and the volume.
void checkThePlayer(AutomationClient& app, Desktop& desktop, const std::string& player,
                    const std::function<void()>& afterNext) {
    ASSERT_TRUE(desktop.waitForStatus("Playing")) << desktop.status();
    const std::string title = desktop.metadata("xesam:title");
    EXPECT_FALSE(title.empty());
    // The status line holds more than the title, such as the song's number, so the title is
    // searched for within it.
    EXPECT_NE(app.get(player + "/status_txt").value("text").toString().toStdString().find(title),
              std::string::npos);
    EXPECT_FALSE(desktop.metadata("xesam:artist").empty());
    // The length is in microseconds, so the bound is 60 seconds. Text that does not begin with a
    // number converts to 0, which keeps the poll going until a length is there.
    ASSERT_TRUE(
        waitUntil([&] { return std::atoll(desktop.metadata("mpris:length").c_str()) > 60'000'000; }, 20s))
        << "the length once the song has arrived: " << desktop.metadata("mpris:length");
    // The quote mark is part of the expected text, because playerctl prints this object path in
    // quotes.
    EXPECT_EQ(desktop.metadata("mpris:trackid").rfind("'/org/novalark/FanApp/track/", 0), 0u)
        << desktop.ask({"metadata"});

    // Pausing just past 1500 ms gives the resumed sound a known place: it is looked for from 1000
    // ms on and must still be below 8000 ms.
    ASSERT_TRUE(waitUntil([&] { return positionOf(app) > 1500; }, 15s));
    desktop.tell({"pause"});
    ASSERT_TRUE(desktop.waitForStatus("Paused"));
    // The status on the bus and the sound itself are checked apart, since one could change without
    // the other.
    EXPECT_TRUE(waitUntil([&] { return heardSound(app).isEmpty(); }, 5s)) << "the sound plays on";
    EXPECT_EQ(app.get(player + "/playBtn").value("frame").toInt(), 1) << "the play look";

    desktop.tell({"play"});
    ASSERT_TRUE(desktop.waitForStatus("Playing"));
    ASSERT_TRUE(waitUntil([&] { return positionOf(app) >= 1000; }, 10s)) << "resumed where it paused";
    EXPECT_LT(positionOf(app), 8000) << "resumed where it paused, not elsewhere";

    // The title must change and the label must then begin with "2. ", so the player has to be on
    // the first song of its list when this function is called, and the two songs need different
    // titles.
    desktop.tell({"next"});
    ASSERT_TRUE(waitUntil([&] { return desktop.metadata("xesam:title") != title; }, 15s));
    const std::string second = desktop.metadata("xesam:title");
    EXPECT_TRUE(waitUntil(
        [&] { return app.get(player + "/status_txt").value("text").toString().startsWith("2. "); }, 10s));
    // Runs while the second song is current. The radio test counts play reports here, before
    // Previous starts another song.
    afterNext();

    desktop.tell({"previous"});
    ASSERT_TRUE(waitUntil([&] { return desktop.metadata("xesam:title") == title; }, 15s));

    ASSERT_TRUE(desktop.waitForStatus("Playing"));
    // The seek needs a sound to act on, and the position stays at -1 until one plays.
    ASSERT_TRUE(waitUntil([&] { return positionOf(app) >= 0; }, 15s));
    // playerctl takes seconds and the app reports milliseconds, so 25 becomes 25'000. The 5
    // seconds above it leave room for the song playing on between the seek and the reading.
    desktop.tell({"position", "25"});
    EXPECT_TRUE(waitUntil([&] { return positionOf(app) >= 25'000 && positionOf(app) < 30'000; }, 15s))
        << "at " << positionOf(app);
    EXPECT_NEAR(std::atof(desktop.ask({"position"}).c_str()), 25.0, 5.0);

    desktop.tell({"volume", "0.3"});
    EXPECT_TRUE(
        waitUntil([&] { return std::abs(heardSound(app).value("volume").toDouble() - 0.3) < 1e-6; }, 5s))
        << "the sound's volume is " << heardSound(app).value("volume").toDouble();
    EXPECT_EQ(desktop.ask({"volume"}), "0.300000");
    // The knob's first bounds value is taken relative to the slider's, so the slider's own place
    // does not matter. A volume of 0.3 must give an offset of 30, within 1.
    const QJsonArray knob = app.get(player + "/volumeSlider/knob").value("bounds").toArray();
    EXPECT_NEAR(knob.at(0).toDouble() -
                    app.get(player + "/volumeSlider").value("bounds").toArray().at(0).toDouble(),
                30, 1)
        << "the knob moves with the volume";
}

// The bus and the hosts keep their folders under scratch, so it is declared first: members are
// built in this order and destroyed in reverse, and the folder goes last.
class MediaControlsFlowTest : public ::testing::Test {
protected:
    TempDir scratch;
    SessionBus bus{scratch.path() / "bus"};
    DemoHosts hosts{scratch.path() / "hosts"};
};

TEST_F(MediaControlsFlowTest, playerctlSeesAndDrivesTheRadioAndStoppedOnceItIsLeft) {
    // AppRun gives the app no session bus by default; this change to the environment puts it on
    // the private one.
    AppRun run(hosts, scratch.path() / "app", scratch.path() / "env",
               {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    AutomationClient app(run.automationPort());
    Desktop desktop(bus, run.process().pid());
    EXPECT_EQ(desktop.status(), "Stopped") << "on the bus from the start, with nothing to play";
    EXPECT_EQ(desktop.ask({"metadata"}).find("xesam:title"), std::string::npos) << "no song";
    logInAsDemoFan(app);
    app.press(kHub + "/radio_btn");
    app.waitForLabel(kRadio, "playing");

    // Two reports are expected: the song the radio began with and the one Next brought.
    checkThePlayer(app, desktop, kRadio, [&] {
        EXPECT_TRUE(waitUntil([&] { return radioPlays(hosts).size() == 2; }, 15s))
            << "a desktop Next reports the song as a tap does";
    });

    app.press(kHub + "/back_rad");
    EXPECT_TRUE(desktop.waitForStatus("Stopped"));
    EXPECT_EQ(desktop.ask({"metadata"}).find("xesam:title"), std::string::npos) << "no song once left";
}

TEST_F(MediaControlsFlowTest, playerctlSeesAndDrivesTheAlbumTrackPlayer) {
    AppRun run(hosts, scratch.path() / "app", scratch.path() / "env",
               {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    AutomationClient app(run.automationPort());
    Desktop desktop(bus, run.process().pid());
    logInAsDemoFan(app);
    openFromListDrawer(app, "my_list", "list");
    const std::string rows = kList + "/kinetic/content";
    // The row's cover has to be loaded before the row is pressed, which shows that the list has
    // been filled.
    app.waitFor(
        rows + "/album_0/cover", [](const QJsonObject& o) { return o.value("loaded").toBool(); },
        "to show the first album's cover");
    app.press(rows + "/album_0");
    app.waitForLabel(kAlbum, "menu");
    app.press(kAlbum + "/music");
    app.waitForLabel(kTrackPlayer, "playing");

    checkThePlayer(app, desktop, kTrackPlayer, [] {});
    EXPECT_FALSE(desktop.metadata("xesam:album").empty());
    std::string cover;
    // The assignment inside the condition keeps the last answer for the failure message and for
    // the file check below.
    EXPECT_TRUE(
        waitUntil([&] { return (cover = desktop.metadata("mpris:artUrl")).rfind("file://", 0) == 0; }, 15s))
        << "a local copy of the cover the panel shows: " << cover;
    EXPECT_TRUE(std::filesystem::exists(cover.substr(7))) << cover;

    app.press(kAlbum + "/back");
    app.waitForLabel(kAlbum, "menu");
    EXPECT_TRUE(desktop.waitForStatus("Stopped"));
}

} // namespace
} // namespace e2e
