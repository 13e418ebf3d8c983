/*
 * Keeps what start() was given and lets the test fire the events by hand. Each firing method calls
 * its handler at once, inside the test's own call, and does nothing when that handler is not set,
 * as is the case before start().
 */
#include "platform/fake/FakePushService.h"

namespace fake {

void FakePushService::start(const std::string& senderId, bool receiveTokenInApp,
                            platform::PushEvents events) {
    ++m_starts;
    m_senderId = senderId;
    m_receiveTokenInApp = receiveTokenInApp;
    // A further start() replaces the sender, the token choice and all the handlers; only the count
    // carries on.
    m_events = std::move(events);
}

void FakePushService::registerToken(const std::string& token) {
    if (m_events.tokenRegistered) {
        m_events.tokenRegistered(token);
    }
}

void FakePushService::failRegistration(const std::string& errorId, const std::string& message) {
    if (m_events.registrationFailed) {
        m_events.registrationFailed(errorId, message);
    }
}

void FakePushService::notifyInForeground(const platform::PushNotification& notification) {
    if (m_events.notificationInForeground) {
        m_events.notificationInForeground(notification);
    }
}

void FakePushService::resumeFromNotification(const platform::PushNotification& notification) {
    if (m_events.resumedFromNotification) {
        m_events.resumedFromNotification(notification);
    }
}

void FakePushService::dismissAlert(const platform::PushNotification& notification) {
    if (m_events.alertDismissed) {
        m_events.alertDismissed(notification);
    }
}

} // namespace fake
