// The media controls on the wire, against a desktop client of the test's own on a private session bus: the
// bus name, what Get and GetAll answer, PropertiesChanged once per change with only what changed, Seeked,
// each method reaching its command (and none whose Can* is false), Volume written through the command,
// Raise, and the window's media keys.

#include "qt/QtDebugLog.h"
#include "qt/QtMediaControls.h"

#include "BusSignalRecorder.h"
#include "PrivateSessionBus.h"
#include "QtTestSupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The object path and the two interfaces that MPRIS defines, and the standard D-Bus interface for
// Get, GetAll, Set and PropertiesChanged.
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Differs from the state before a first publish in each property the change test expects to be
// sent. Times are in microseconds, so the track lasts 64 seconds.
platform::MediaState playingState() {
    platform::MediaState state;
    state.status = platform::MediaStatus::Playing;
    state.canPlay = state.canPause = state.canGoNext = state.canGoPrevious = state.canSeek = true;
    state.track = {"/org/novalark/FanApp/track/1", "Dreams", "Nova Lark", "", 64'000'000, ""};
    state.volume = 0.8;
    return state;
}

// Plays both sides on one thread: the app's controls and a desktop client, each with its own
// connection to a private bus. Commands only write their name and arguments to calls, so a test
// can compare what reached the player, and in which order.
class MediaControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping returns before controls is made, but TearDown() still runs; its reset() of an
        // empty pointer does nothing.
        if (bus.address().isEmpty()) {
            GTEST_SKIP() << "dbus-daemon is needed (scripts/packages.txt)";
        }
        controls = std::make_unique<qtplatform::QtMediaControls>(log);
        ASSERT_TRUE(
            controls->connectToBus(QDBusConnection::connectToBus(bus.address(), QStringLiteral("mpris-app")),
                                   "org.novalark.FanApp", "Nova Lark fan app", true));
        platform::MediaCommands commands;
        commands.play = [this] { calls.push_back("play"); };
        commands.pause = [this] { calls.push_back("pause"); };
        commands.playPause = [this] { calls.push_back("playPause"); };
        commands.stop = [this] { calls.push_back("stop"); };
        commands.next = [this] { calls.push_back("next"); };
        commands.previous = [this] { calls.push_back("previous"); };
        commands.seek = [this](std::int64_t offsetUs) {
            calls.push_back("seek " + std::to_string(offsetUs));
        };
        commands.setPosition = [this](const std::string& id, std::int64_t us) {
            calls.push_back("setPosition " + id + " " + std::to_string(us));
        };
        commands.setVolume = [this](double volume) { calls.push_back("volume " + std::to_string(volume)); };
        // The position is asked for when it is read and is not part of the published state, which
        // is why the first test gets it before any publish.
        commands.positionUs = [] { return std::int64_t{12'345'000}; };
        controls->setCommands(commands);
        // The empty service name accepts the signal from any sender; on this private bus only the
        // app sends it.
        desktop.connect(QString(), kPath, kProperties, QStringLiteral("PropertiesChanged"), &changes,
                        SLOT(receive(QDBusMessage)));
        desktop.connect(QString(), kPath, kPlayer, QStringLiteral("Seeked"), &seeks,
                        SLOT(receive(QDBusMessage)));
        // The match rules go to the bus without a reply; the bus handles one connection's messages in order,
        // so once a call of ours is answered they are in place, and a signal sent right away is not missed.
        desktop.call(QDBusMessage::createMethodCall(
                         QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                         QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")),
                     QDBus::Block, 5000);
    }
    void TearDown() override {
        // The controls go first, while their connection is still open. The connection names are
        // shared by the whole process, so without the disconnects the next test would get these
        // old connections back instead of ones to its own bus.
        controls.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-app"));
        QDBusConnection::disconnectFromBus(QStringLiteral("mpris-desktop"));
    }

    // Returns the reply as it is, an error reply included; a test that expects a refusal looks at
    // its type.
    QDBusMessage call(const QString& interface, const QString& method, const QList<QVariant>& args = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(controls->busName(), kPath, interface, method);
        message.setArguments(args);
        // The app answers on this same thread: wait with the event loop running.
        return desktop.call(message, QDBus::BlockWithGui, 5000);
    }
    // Get wraps its answer in a D-Bus variant, which is unpacked here. An error reply ends as an
    // invalid QVariant, which reads as false, 0 or an empty string.
    QVariant property(const QString& interface, const QString& name) {
        const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {interface, name});
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QVariantMap metadata() { return qdbus_cast<QVariantMap>(property(kPlayer, QStringLiteral("Metadata"))); }
    // The names of the properties a PropertiesChanged carried.
    static std::set<QString> changedNames(const QDBusMessage& signal) {
        // The signal carries the interface name, the map of changed values and the list of
        // invalidated names, in that order; the map is argument 1.
        const QVariantMap changed = qdbus_cast<QVariantMap>(signal.arguments().value(1));
        return {changed.keyBegin(), changed.keyEnd()};
    }
    // Waits for the signal a publish sends, and a little longer for any that should not come.
    void settle(std::size_t expected) {
        qttest::waitUntil([&] { return changes.received.size() >= expected; }, 3000);
        qttest::spin(200);
    }

    // The bus has to be declared before desktop, whose initializer asks it for the address, and it
    // is then destroyed after the connections that use it.
    qttest::PrivateSessionBus bus;
    qtplatform::QtDebugLog log{false};
    std::unique_ptr<qtplatform::QtMediaControls> controls;
    QDBusConnection desktop = QDBusConnection::connectToBus(bus.address(), QStringLiteral("mpris-desktop"));
    qttest::BusSignalRecorder changes;
    qttest::BusSignalRecorder seeks;
    std::vector<std::string> calls;
};

TEST_F(MediaControlsTest, theNameCarriesTheInstanceAndTheRootNamesTheApp) {
    // The process id at the end lets several running copies of the app hold a name on the same
    // bus.
    EXPECT_EQ(controls->busName().toStdString(),
              "org.mpris.MediaPlayer2.org.novalark.FanApp.instance" + std::to_string(::getpid()));
    EXPECT_EQ(property(kRoot, "Identity").toString(), "Nova Lark fan app");
    EXPECT_EQ(property(kRoot, "DesktopEntry").toString(), "org.novalark.FanApp");
    EXPECT_TRUE(property(kRoot, "CanRaise").toBool());
    EXPECT_TRUE(property(kRoot, "CanQuit").toBool());
    EXPECT_FALSE(property(kRoot, "HasTrackList").toBool());
    EXPECT_TRUE(property(kRoot, "SupportedUriSchemes").toStringList().isEmpty());
    // Nothing has been published yet, so the player reads as stopped, unable to play and without a
    // track, while the position still comes from its command.
    EXPECT_EQ(property(kPlayer, "PlaybackStatus").toString(), "Stopped");
    EXPECT_FALSE(property(kPlayer, "CanPlay").toBool());
    EXPECT_TRUE(metadata().isEmpty());
    EXPECT_EQ(property(kPlayer, "Position").toLongLong(), 12'345'000);

    const QDBusMessage all = call(kProperties, "GetAll", {kPlayer});
    const QVariantMap properties = qdbus_cast<QVariantMap>(all.arguments().value(0));
    for (const char* name :
         {"PlaybackStatus", "Rate", "Metadata", "Volume", "Position", "MinimumRate", "MaximumRate",
          "CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek", "CanControl"}) {
        EXPECT_TRUE(properties.contains(name)) << name;
    }
}

TEST_F(MediaControlsTest, eachChangeIsSentOnceWithOnlyWhatChanged) {
    controls->publish(playingState());
    settle(1);
    ASSERT_EQ(changes.received.size(), 1u);
    EXPECT_EQ(changes.received[0].arguments().value(0).toString(), kPlayer);
    // Position is not in the set although clients can read it: MPRIS keeps it out of this signal
    // and announces jumps through Seeked. CanControl and the rates are missing because the publish
    // did not change them.
    EXPECT_EQ(changedNames(changes.received[0]),
              (std::set<QString>{"PlaybackStatus", "Metadata", "Volume", "CanPlay", "CanPause", "CanGoNext",
                                 "CanGoPrevious", "CanSeek"}));
    const QVariantMap track = metadata();
    // The types matter as much as the values: MPRIS wants the track id as an object path, the
    // length as a 64-bit number of microseconds and the artist as a list, even for one name.
    EXPECT_EQ(track.value("mpris:trackid").value<QDBusObjectPath>().path(), "/org/novalark/FanApp/track/1");
    EXPECT_EQ(track.value("mpris:length").toLongLong(), 64'000'000);
    EXPECT_EQ(track.value("xesam:title").toString(), "Dreams");
    EXPECT_EQ(track.value("xesam:artist").toStringList(), QStringList{"Nova Lark"});
    EXPECT_FALSE(track.contains("xesam:album")) << "the radio has none";

    controls->publish(playingState());
    qttest::spin(300);
    EXPECT_EQ(changes.received.size(), 1u) << "nothing changed, nothing sent";

    // Only the status differs from the last published state, so the signal must not repeat the
    // track, the volume or what is possible.
    platform::MediaState paused = playingState();
    paused.status = platform::MediaStatus::Paused;
    controls->publish(paused);
    settle(2);
    ASSERT_EQ(changes.received.size(), 2u);
    EXPECT_EQ(changedNames(changes.received[1]), std::set<QString>{"PlaybackStatus"});

    controls->seeked(25'000'000);
    ASSERT_TRUE(qttest::waitUntil([&] { return !seeks.received.empty(); }));
    EXPECT_EQ(seeks.received[0].arguments().value(0).toLongLong(), 25'000'000);
}

TEST_F(MediaControlsTest, methodsReachTheirCommandsOnlyWhenTheyCanAndVolumeIsWrittenThroughItsCommand) {
    call(kPlayer, "Next");
    call(kPlayer, "Play");
    // The offset is passed as qlonglong because the method takes a 64-bit integer on the bus; a
    // plain int would be sent as another type.
    call(kPlayer, "Seek", {QVariant::fromValue(qlonglong(5'000'000))});
    EXPECT_TRUE(calls.empty()) << "nothing is possible with no player";

    // The same methods reach their commands from here on, because this state sets the Can* flags
    // that were false above.
    controls->publish(playingState());
    for (const char* method : {"Play", "Pause", "PlayPause", "Stop", "Next", "Previous"}) {
        call(kPlayer, method);
    }
    call(kPlayer, "Seek", {QVariant::fromValue(qlonglong(-5'000'000))});
    // The id is that of the published track, and both id and position are handed on to the command
    // unchanged.
    call(kPlayer, "SetPosition",
         {QVariant::fromValue(QDBusObjectPath("/org/novalark/FanApp/track/1")),
          QVariant::fromValue(qlonglong(25'000'000))});
    // Set takes its value as a D-Bus variant, hence the second wrapping. The volume is not changed
    // by the controls themselves: the command gets 0.3, which std::to_string writes as 0.300000.
    call(kProperties, "Set", {kPlayer, "Volume", QVariant::fromValue(QDBusVariant(0.3))});
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "play", "pause", "playPause", "stop", "next", "previous", "seek -5000000",
                         "setPosition /org/novalark/FanApp/track/1 25000000", "volume 0.300000"}));
    // A property that clients may only read answers with an error, and does not silently ignore
    // the write.
    const QDBusMessage readOnly =
        call(kProperties, "Set", {kPlayer, "CanPlay", QVariant::fromValue(QDBusVariant(false))});
    EXPECT_EQ(readOnly.type(), QDBusMessage::ErrorMessage);
}

TEST_F(MediaControlsTest, raiseShowsTheWindowAndItsMediaKeysReachThePlayer) {
    QWidget window;
    controls->setWindow(&window);
    call(kRoot, "Raise");
    EXPECT_TRUE(window.isVisible());

    QKeyEvent next(QEvent::KeyPress, Qt::Key_MediaNext, Qt::NoModifier);
    // sendEvent() delivers the key before it returns, so calls can be compared without waiting. No
    // state has been published in this test: over the bus Next would be held back, but the
    // window's media keys reach their commands all the same.
    QCoreApplication::sendEvent(&window, &next);
    QKeyEvent toggle(QEvent::KeyPress, Qt::Key_MediaTogglePlayPause, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &toggle);
    QKeyEvent play(QEvent::KeyPress, Qt::Key_MediaPlay, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &play);
    // An ordinary key has to pass through without a command, so the list below ends after the
    // three media keys.
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(&window, &letter);
    EXPECT_EQ(calls, (std::vector<std::string>{"next", "playPause", "playPause"}))
        << "the keyboard's play key toggles, as the shell's media keys do";
}

TEST(MediaControlsWithoutBusTest, withNoSessionBusItLogsOnceAndTheMediaKeysStillWork) {
    qtplatform::QtDebugLog log{false};
    qtplatform::QtMediaControls controls(log);
    // A name that was never connected gives a QDBusConnection that is not connected, which stands
    // for a desktop without a session bus.
    EXPECT_FALSE(controls.connectToBus(QDBusConnection(QStringLiteral("no-such-connection")),
                                       "org.novalark.FanApp", "Nova Lark fan app", false));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("no session bus"), std::string::npos);
    int plays = 0;
    platform::MediaCommands commands;
    commands.playPause = [&plays] { ++plays; };
    controls.setCommands(commands);
    // Publishing without a bus has to be harmless, because the player goes on reporting its state
    // whether or not anyone listens.
    controls.publish(playingState());
    QWidget window;
    controls.setWindow(&window);
    QKeyEvent play(QEvent::KeyPress, Qt::Key_MediaPlay, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &play);
    EXPECT_EQ(plays, 1);
}

} // namespace
