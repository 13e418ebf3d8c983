#pragma once

#include "platform/MediaControls.h"

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

namespace qtplatform {

class CoverFiles;
class QtDebugLog;

// The desktop's media controls over MPRIS 2 on the session bus: one object, /org/mpris/MediaPlayer2, with
// the root and player interfaces and their properties, that follows whatever the media session publishes.
// Handled by hand (a virtual object), since QtDBus adaptors would not send PropertiesChanged themselves.
// The window's media keys, while it has the focus, go the same way.
//
// Without a session bus (or when the name is taken) it logs one line and answers nothing; the media keys of
// the window still work.
class QtMediaControls : public QDBusVirtualObject, public platform::MediaControls {
public:
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

    explicit QtMediaControls(QtDebugLog& log);
    ~QtMediaControls() override;

    // Takes org.mpris.MediaPlayer2.<desktopId> (with ".instance<pid>" when instanceSuffix) on bus (the
    // session bus, or whichever bus the desktop's clients are on), the identity being the window's title.
    // What was published before is what the desktop finds. Returns false when there is no bus to take it on.
    bool connectToBus(QDBusConnection bus, const QString& desktopId, const QString& identity,
                      bool instanceSuffix);
    const QString& busName() const { return m_busName; }
    // The window Raise shows, Quit closes and whose media keys reach the player.
    void setWindow(QWidget* window);
    // Where the covers' local copies come from; without, the desktop gets no cover.
    void setCoverFiles(CoverFiles* covers) { m_covers = covers; }

    void setCommands(platform::MediaCommands commands) override { m_commands = std::move(commands); }
    void publish(const platform::MediaState& state) override;
    void seeked(std::int64_t positionUs) override;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVariantMap rootProperties() const;
    QVariantMap playerProperties();
    QVariantMap propertiesOf(const QString& interface);
    QVariantMap metadata();
    bool handleProperties(const QDBusMessage& message, const QDBusConnection& connection);
    bool handlePlayer(const QDBusMessage& message);
    bool handleRoot(const QDBusMessage& message);
    bool handleMediaKey(int key);

    QtDebugLog& m_log;
    // No connection until connectToBus.
    QDBusConnection m_bus{QString()};
    bool m_connected = false;
    QString m_busName;
    QString m_desktopId;
    QString m_identity;
    QPointer<QWidget> m_window;
    CoverFiles* m_covers = nullptr;
    platform::MediaCommands m_commands;
    platform::MediaState m_state;
    // What the desktop was last told of the player's properties, to send only what changed.
    QVariantMap m_sentPlayer;
};

} // namespace qtplatform
