/*
 * Sends notices to the desktop's notification server over D-Bus without waiting for the answer,
 * and falls back to a tray message when that fails. show() makes the call; its reply leads to
 * notified(), which keeps the server's id, or to failed(), which logs and uses the tray. The kept
 * id ties the rest together: it goes out with the next notice so that the server replaces the old
 * one, and a click or a closing counts only when it carries that id.
 */
#include "qt/QtDesktopNotifications.h"

#include "qt/QtDebugLog.h"
#include "qt/RaiseWindow.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QSystemTrayIcon>
#include <QVariantMap>

namespace qtplatform {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// Sent as the action's key in show() and compared in actionInvoked(), so both must use the same
// text.
const QString kOpenAction = QStringLiteral("default");
// The server shows it for as long as it decides.
constexpr int kServerDecidesTimeout = -1;

} // namespace

QtDesktopNotifications::QtDesktopNotifications(QtDebugLog& log, BusOpener openBus, QString appName,
                                               QString desktopId)
    : m_log(log), m_openBus(std::move(openBus)), m_appName(std::move(appName)),
      m_desktopId(std::move(desktopId)) {
    m_signals.onAction = [this](uint id, const QString& actionKey) { actionInvoked(id, actionKey); };
    m_signals.onClosed = [this](uint id) {
        // With 8 on show, a late closing of 7 changes nothing.
        if (id == m_shownId) {
            m_shownId = 0;
        }
    };
}

QtDesktopNotifications::~QtDesktopNotifications() = default;

// Opened once; the server's answers to a notice (a click, its closing) are heard from then on, before the
// first notice goes.
QDBusConnection& QtDesktopNotifications::bus() {
    if (!m_bus) {
        // A bus that failed to connect is kept as well, so the opener is not asked again and
        // show() takes the tray path.
        m_bus = m_openBus();
        if (m_bus->isConnected()) {
            m_bus->connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), &m_signals,
                           SLOT(actionInvoked(uint, QString)));
            m_bus->connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), &m_signals,
                           SLOT(notificationClosed(uint, uint)));
        }
    }
    return *m_bus;
}

void QtDesktopNotifications::show(const platform::DesktopNotice& notice) {
    if (!bus().isConnected()) {
        failed(notice, QStringLiteral("no session bus"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), m_desktopId}};
    // The order is that of Notify's arguments: app name, id to replace, icon, summary, body,
    // actions as pairs of key and label, hints, time-out. An id of 0 asks for a new notification.
    call << m_appName << m_shownId << m_desktopId << QString::fromStdString(notice.summary)
         << QString::fromStdString(notice.body) << QStringList{kOpenAction, QStringLiteral("Open")} << hints
         << kServerDecidesTimeout;
    // The watcher is a child of m_signals, which is also its handler's context, so an answer after
    // this object's end runs nothing. The handler copies the notice, since the tray may need its
    // text long after show() returned.
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(call, kAnswerTimeoutMs), &m_signals);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_signals,
                     [this, notice](QDBusPendingCallWatcher* done) {
                         done->deleteLater();
                         const QDBusPendingReply<uint> reply = *done;
                         if (reply.isError()) {
                             failed(notice, reply.error().message());
                         } else {
                             notified(reply.value());
                         }
                     });
}

void QtDesktopNotifications::notified(uint id) {
    m_shownId = id;
    // An answer re-arms the log line, so a run of failures is logged once and a later run again.
    m_failureLogged = false;
}

void QtDesktopNotifications::failed(const platform::DesktopNotice& notice, const QString& why) {
    if (!m_failureLogged) {
        m_log.write("desktop", "no notification server answers (" + why.toStdString() +
                                   "); alerts go to the tray where there is one");
        m_failureLogged = true;
    }
    showInTray(notice);
}

void QtDesktopNotifications::showInTray(const platform::DesktopNotice& notice) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    if (!m_tray) {
        // Made with the first fallback and then kept: Qt shows a message only from a visible icon.
        m_tray = std::make_unique<QSystemTrayIcon>();
        m_tray->show();
    }
    m_tray->showMessage(QString::fromStdString(notice.summary), QString::fromStdString(notice.body));
}

void QtDesktopNotifications::actionInvoked(uint id, const QString& actionKey) {
    if (id != m_shownId || actionKey != kOpenAction) {
        return;
    }
    m_log.write("desktop", "the alert was opened from the desktop");
    // Null when no window was set or the window has been destroyed.
    if (m_window) {
        raiseWindow(*m_window);
    }
}

} // namespace qtplatform
