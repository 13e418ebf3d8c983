#pragma once

#include "platform/DesktopNotifications.h"
#include "qt/NotificationSignals.h"

#include <QDBusConnection>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QSystemTrayIcon;

namespace qtplatform {

class QtDebugLog;

// Notices as org.freedesktop.Notifications notifications: the app's name and icon, the desktop-entry hint,
// each one replacing the one before, and an "Open" action (also the default one, a click on the notice)
// that raises the window. Where no notification server answers, the notice goes to the tray's message, where
// a tray exists, as the app always did.
class QtDesktopNotifications : public platform::DesktopNotifications {
public:
    static constexpr int kAnswerTimeoutMs = 5000;

    // Opens the session bus, or whichever bus the server is on.
    using BusOpener = std::function<QDBusConnection()>;

    // The bus is opened with the first notice: an app that shows none never waits for the bus.
    QtDesktopNotifications(QtDebugLog& log, BusOpener openBus, QString appName, QString desktopId);
    ~QtDesktopNotifications() override;

    // The window Open raises.
    void setWindow(QWidget* window) { m_window = window; }
    void show(const platform::DesktopNotice& notice) override;

    // The server's id of the notice on show, 0 when none.
    uint shownId() const { return m_shownId; }

private:
    QDBusConnection& bus();
    void notified(uint id);
    void failed(const platform::DesktopNotice& notice, const QString& why);
    void showInTray(const platform::DesktopNotice& notice);
    void actionInvoked(uint id, const QString& actionKey);

    QtDebugLog& m_log;
    BusOpener m_openBus;
    std::optional<QDBusConnection> m_bus;
    QString m_appName;
    QString m_desktopId;
    QPointer<QWidget> m_window;
    NotificationSignals m_signals;
    uint m_shownId = 0;
    bool m_failureLogged = false;
    std::unique_ptr<QSystemTrayIcon> m_tray;
};

} // namespace qtplatform
