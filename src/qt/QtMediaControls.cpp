/*
 * Answers the desktop's MPRIS calls and the window's media keys by running the stored commands,
 * and signals changes of the player's state on the bus. handleMessage sorts a call by its
 * interface and hands it to handleProperties, handlePlayer or handleRoot. The state comes in
 * through publish, which keeps it in m_state; playerProperties builds the property map from it,
 * both for clients that read and for the comparison with m_sentPlayer. Signals leave only after
 * connectToBus has succeeded; a state published earlier is kept and served from then on.
 */
#include "qt/QtMediaControls.h"

#include "qt/CoverFiles.h"
#include "qt/QtDebugLog.h"
#include "qt/RaiseWindow.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QEvent>
#include <QKeyEvent>

#include <algorithm>

#include <unistd.h>

namespace qtplatform {
namespace {

const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// Handed to clients as it stands, so it has to be kept in step by hand with the property maps and
// the handlers below. The type letters count too: Position is "x", a 64-bit integer, which is why
// the code builds it as a qlonglong.
const char* const kIntrospection = R"(<interface name="org.mpris.MediaPlayer2">
  <method name="Raise"/>
  <method name="Quit"/>
  <property name="CanQuit" type="b" access="read"/>
  <property name="CanRaise" type="b" access="read"/>
  <property name="HasTrackList" type="b" access="read"/>
  <property name="Identity" type="s" access="read"/>
  <property name="DesktopEntry" type="s" access="read"/>
  <property name="SupportedUriSchemes" type="as" access="read"/>
  <property name="SupportedMimeTypes" type="as" access="read"/>
</interface>
<interface name="org.mpris.MediaPlayer2.Player">
  <method name="Next"/>
  <method name="Previous"/>
  <method name="Pause"/>
  <method name="PlayPause"/>
  <method name="Stop"/>
  <method name="Play"/>
  <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
  <method name="SetPosition">
    <arg direction="in" name="TrackId" type="o"/><arg direction="in" name="Position" type="x"/>
  </method>
  <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
  <signal name="Seeked"><arg name="Position" type="x"/></signal>
  <property name="PlaybackStatus" type="s" access="read"/>
  <property name="Rate" type="d" access="readwrite"/>
  <property name="Metadata" type="a{sv}" access="read"/>
  <property name="Volume" type="d" access="readwrite"/>
  <property name="Position" type="x" access="read"/>
  <property name="MinimumRate" type="d" access="read"/>
  <property name="MaximumRate" type="d" access="read"/>
  <property name="CanGoNext" type="b" access="read"/>
  <property name="CanGoPrevious" type="b" access="read"/>
  <property name="CanPlay" type="b" access="read"/>
  <property name="CanPause" type="b" access="read"/>
  <property name="CanSeek" type="b" access="read"/>
  <property name="CanControl" type="b" access="read"/>
</interface>
)";

// MPRIS knows just these three words. Stopped shares the last return, so a value outside the enum
// would still give a valid one.
QString statusName(platform::MediaStatus status) {
    switch (status) {
    case platform::MediaStatus::Playing:
        return QStringLiteral("Playing");
    case platform::MediaStatus::Paused:
        return QStringLiteral("Paused");
    case platform::MediaStatus::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

// A track without an id counts as no track and gives an empty map. Unknown details are left out
// rather than sent empty, so a client can tell a missing album from a blank one.
QVariantMap metadataOf(const platform::MediaTrack& track, const QString& artUrl) {
    QVariantMap metadata;
    if (track.id.empty()) {
        return metadata;
    }
    // MPRIS wants the id as a D-Bus object path; a plain QString would go out with the string type
    // instead.
    metadata.insert(QStringLiteral("mpris:trackid"),
                    QVariant::fromValue(QDBusObjectPath(QString::fromStdString(track.id))));
    if (track.lengthUs > 0) {
        metadata.insert(QStringLiteral("mpris:length"), QVariant::fromValue(qlonglong(track.lengthUs)));
    }
    metadata.insert(QStringLiteral("xesam:title"), QString::fromStdString(track.title));
    if (!track.artist.empty()) {
        // The artist is a list of strings in MPRIS, even when there is one name.
        metadata.insert(QStringLiteral("xesam:artist"), QStringList{QString::fromStdString(track.artist)});
    }
    if (!track.album.empty()) {
        metadata.insert(QStringLiteral("xesam:album"), QString::fromStdString(track.album));
    }
    if (!artUrl.isEmpty()) {
        metadata.insert(QStringLiteral("mpris:artUrl"), artUrl);
    }
    return metadata;
}

} // namespace

QtMediaControls::QtMediaControls(QtDebugLog& log) : m_log(log) {}

QtMediaControls::~QtMediaControls() {
    // A connectToBus that failed has left neither name nor object behind, so there is something to
    // give back only when m_connected is set.
    if (m_connected) {
        m_bus.unregisterService(m_busName);
        m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
    }
}

// The steps run in this order so that the object already answers when the name appears and clients
// start calling it. With desktopId "player" and process id 4321, the suffixed name is
// org.mpris.MediaPlayer2.player.instance4321; the word before the number is needed, as no part of
// a bus name may begin with a digit.
bool QtMediaControls::connectToBus(QDBusConnection bus, const QString& desktopId, const QString& identity,
                                   bool instanceSuffix) {
    m_bus = std::move(bus);
    m_desktopId = desktopId;
    m_identity = identity;
    m_busName = QStringLiteral("org.mpris.MediaPlayer2.") + desktopId;
    if (instanceSuffix) {
        m_busName += QStringLiteral(".instance") + QString::number(::getpid());
    }
    if (!m_bus.isConnected()) {
        m_log.write("desktop", "no session bus: no media controls");
        return false;
    }
    if (!m_bus.registerVirtualObject(QString::fromLatin1(kObjectPath), this)) {
        m_log.write("desktop", "media controls: the object path is taken; no media controls");
        return false;
    }
    if (!m_bus.registerService(m_busName)) {
        m_log.write("desktop", "media controls: " + m_busName.toStdString() + " is taken; no media controls");
        // The object is taken back here because the destructor, seeing m_connected false, would
        // not do it.
        m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
        return false;
    }
    m_connected = true;
    // What was published so far becomes the baseline, so the next publish signals the differences
    // from it and not the whole map.
    m_sentPlayer = playerProperties();
    m_log.write("desktop", "media controls on the session bus as " + m_busName.toStdString());
    return true;
}

void QtMediaControls::setWindow(QWidget* window) {
    // m_window is a QPointer and turns null when the window is destroyed, so the filter is removed
    // only from a window that still exists. Passing null just detaches.
    if (m_window) {
        m_window->removeEventFilter(this);
    }
    m_window = window;
    if (window) {
        window->installEventFilter(this);
    }
}

void QtMediaControls::publish(const platform::MediaState& state) {
    // Kept even without a bus: connectToBus takes its first properties from here, and handlePlayer
    // reads its permissions from here.
    m_state = state;
    if (!m_connected) {
        return;
    }
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // Position moves all the time during playback, so MPRIS keeps it out of PropertiesChanged;
        // clients count on by themselves and hear of jumps through Seeked. A volume that goes from
        // 0.5 to 0.8 puts Volume with 0.8 into the changed map. The set of keys is fixed, so
        // walking the new map misses no removed one.
        if (it.key() != QLatin1String("Position") && m_sentPlayer.value(it.key()) != it.value()) {
            changed.insert(it.key(), it.value());
        }
    }
    m_sentPlayer = now;
    if (changed.isEmpty()) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath), kPropertiesInterface,
                                                     QStringLiteral("PropertiesChanged"));
    // The signal belongs to the Properties interface, so the player's interface travels as its
    // first argument. The last list names properties whose values a client must fetch again; it is
    // empty since the new values are sent along.
    signal << kPlayerInterface << changed << QStringList{};
    m_bus.send(signal);
}

void QtMediaControls::seeked(std::int64_t positionUs) {
    if (!m_connected) {
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath), kPlayerInterface,
                                                     QStringLiteral("Seeked"));
    // This is the new absolute position in microseconds, not the distance jumped.
    signal << qlonglong(positionUs);
    m_bus.send(signal);
}

QVariantMap QtMediaControls::rootProperties() const {
    return {
        {QStringLiteral("CanQuit"), true},
        {QStringLiteral("CanRaise"), true},
        {QStringLiteral("HasTrackList"), false},
        {QStringLiteral("Identity"), m_identity},
        {QStringLiteral("DesktopEntry"), m_desktopId},
        {QStringLiteral("SupportedUriSchemes"), QStringList{}},
        {QStringLiteral("SupportedMimeTypes"), QStringList{}},
    };
}

QVariantMap QtMediaControls::playerProperties() {
    // The position is asked for at each call, since m_state does not hold it; without that command
    // it is 0.
    const qlonglong positionUs = m_commands.positionUs ? m_commands.positionUs() : 0;
    // Rate and both its limits are 1.0, which tells clients that the speed cannot be changed.
    return {
        {QStringLiteral("PlaybackStatus"), statusName(m_state.status)},
        {QStringLiteral("Rate"), 1.0},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("Volume"), m_state.volume},
        {QStringLiteral("Position"), QVariant::fromValue(positionUs)},
        {QStringLiteral("MinimumRate"), 1.0},
        {QStringLiteral("MaximumRate"), 1.0},
        {QStringLiteral("CanGoNext"), m_state.canGoNext},
        {QStringLiteral("CanGoPrevious"), m_state.canGoPrevious},
        {QStringLiteral("CanPlay"), m_state.canPlay},
        {QStringLiteral("CanPause"), m_state.canPause},
        {QStringLiteral("CanSeek"), m_state.canSeek},
        {QStringLiteral("CanControl"), true},
    };
}

// The URL stays empty without a cover source or a cover, and metadataOf then leaves the entry out.
// The callback publishes m_state as it is when it runs, so a track that changed meanwhile is not
// replaced by the old one. It holds a bare this and must not run after this object is gone.
QVariantMap QtMediaControls::metadata() {
    QString artUrl;
    if (m_covers && !m_state.track.artUrl.empty()) {
        // Once the copy exists, the state is told again, with its cover.
        artUrl = m_covers->localUrlFor(m_state.track.artUrl, [this] { publish(m_state); });
    }
    return metadataOf(m_state.track, artUrl);
}

// An unknown interface gives an empty map: GetAll then answers with nothing in it, and Get with an
// unknown property error.
QVariantMap QtMediaControls::propertiesOf(const QString& interface) {
    if (interface == kRootInterface) {
        return rootProperties();
    }
    return interface == kPlayerInterface ? playerProperties() : QVariantMap{};
}

QString QtMediaControls::introspect(const QString&) const {
    return QString::fromLatin1(kIntrospection);
}

// The result tells QtDBus whether the call was dealt with; on false it answers the caller with an
// error itself. Property calls return early because handleProperties sends its own replies, which
// carry values, and a second reply must not follow. The other calls get an empty reply, sent after
// the command has run.
bool QtMediaControls::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    bool handled = false;
    if (message.interface() == kPropertiesInterface) {
        return handleProperties(message, connection);
    }
    if (message.interface() == kPlayerInterface) {
        handled = handlePlayer(message);
    } else if (message.interface() == kRootInterface) {
        handled = handleRoot(message);
    }
    if (handled) {
        connection.send(message.createReply());
    }
    return handled;
}

bool QtMediaControls::handleProperties(const QDBusMessage& message, const QDBusConnection& connection) {
    const QList<QVariant> args = message.arguments();
    // QList::value gives an invalid QVariant past the end, so the arguments can be read before
    // their number is checked.
    const QString interface = args.value(0).toString();
    const QVariantMap properties = propertiesOf(interface);
    if (message.member() == QLatin1String("GetAll") && args.size() == 1) {
        connection.send(message.createReply(QVariant(properties)));
        return true;
    }
    const QString name = args.value(1).toString();
    if (message.member() == QLatin1String("Get") && args.size() == 2) {
        if (!properties.contains(name)) {
            connection.send(message.createErrorReply(QDBusError::UnknownProperty, name));
            return true;
        }
        // Get replies with the D-Bus variant type, hence the QDBusVariant around the value;
        // without it the bare type would be sent.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(properties.value(name)))));
        return true;
    }
    if (message.member() == QLatin1String("Set") && args.size() == 3) {
        const QVariant value = args.value(2).value<QDBusVariant>().variant();
        // A volume is clamped, so 1.7 becomes 1.0 and -0.2 becomes 0.0, and a value that is no
        // number changes nothing. m_state is left alone: the new volume shows once the session
        // publishes it. Without a setVolume command, Volume falls through to the read-only error
        // below.
        if (interface == kPlayerInterface && name == QLatin1String("Volume") && m_commands.setVolume) {
            bool number = false;
            const double volume = value.toDouble(&number);
            if (number) {
                m_commands.setVolume(std::clamp(volume, 0.0, 1.0));
            }
        } else if (!(interface == kPlayerInterface && name == QLatin1String("Rate"))) {
            connection.send(message.createErrorReply(QDBusError::PropertyReadOnly, name));
            return true;
        }
        connection.send(message.createReply());
        return true;
    }
    return false;
}

bool QtMediaControls::handlePlayer(const QDBusMessage& message) {
    const QString member = message.member();
    const QList<QVariant> args = message.arguments();
    // A command that is unset or not allowed at the moment is skipped quietly, and the caller
    // still gets a normal reply, as MPRIS asks for calls that have no effect.
    auto run = [](const std::function<void()>& command, bool allowed) {
        if (command && allowed) {
            command();
        }
    };
    if (member == QLatin1String("Play")) {
        run(m_commands.play, m_state.canPlay);
    } else if (member == QLatin1String("Pause")) {
        run(m_commands.pause, m_state.canPause);
    } else if (member == QLatin1String("PlayPause")) {
        run(m_commands.playPause, m_state.canPause);
    } else if (member == QLatin1String("Stop")) {
        run(m_commands.stop, m_state.canPlay);
    } else if (member == QLatin1String("Next")) {
        run(m_commands.next, m_state.canGoNext);
    } else if (member == QLatin1String("Previous")) {
        run(m_commands.previous, m_state.canGoPrevious);
    } else if (member == QLatin1String("Seek") && args.size() == 1) {
        // The offset is relative and signed, in microseconds: -5000000 goes back five seconds.
        if (m_commands.seek && m_state.canSeek) {
            m_commands.seek(args[0].toLongLong());
        }
    } else if (member == QLatin1String("SetPosition") && args.size() == 2) {
        if (m_commands.setPosition && m_state.canSeek) {
            // The position is absolute here. The track id goes along so that the receiver can
            // recognise a request meant for a track that is no longer current.
            m_commands.setPosition(args[0].value<QDBusObjectPath>().path().toStdString(),
                                   args[1].toLongLong());
        }
    } else if (member != QLatin1String("OpenUri")) {
        return false;
    }
    return true;
}

bool QtMediaControls::handleRoot(const QDBusMessage& message) {
    if (message.member() == QLatin1String("Raise")) {
        if (m_window) {
            raiseWindow(*m_window);
        }
        return true;
    }
    if (message.member() == QLatin1String("Quit")) {
        // As closing the window does; queued, so that the reply leaves first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked when the queued call runs, as the window may have gone since the request
                // came.
                if (m_window) {
                    m_window->close();
                }
            },
            Qt::QueuedConnection);
        return true;
    }
    return false;
}

bool QtMediaControls::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the key press, so the window does not see it as well; key releases
    // and other keys pass through.
    if (event->type() == QEvent::KeyPress && handleMediaKey(static_cast<QKeyEvent*>(event)->key())) {
        return true;
    }
    return QDBusVirtualObject::eventFilter(watched, event);
}

// Works without a bus, as it needs only m_commands. Unlike the bus calls it does not look at the
// permissions in m_state. A media key counts as handled even when its command is unset.
bool QtMediaControls::handleMediaKey(int key) {
    const platform::MediaCommands& c = m_commands;
    const std::function<void()>* command = nullptr;
    switch (key) {
    // A keyboard's one play key (XF86AudioPlay) arrives as Key_MediaPlay: it pauses a song that plays, as the
    // shell's media keys do through PlayPause.
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
        command = &c.playPause;
        break;
    case Qt::Key_MediaPause:
        command = &c.pause;
        break;
    case Qt::Key_MediaStop:
        command = &c.stop;
        break;
    case Qt::Key_MediaNext:
        command = &c.next;
        break;
    case Qt::Key_MediaPrevious:
        command = &c.previous;
        break;
    default:
        return false;
    }
    // Calling an empty std::function would throw.
    if (*command) {
        (*command)();
    }
    return true;
}

} // namespace qtplatform
