/*
 * Stands in for the push service with answers the test sets and events it fires. The app's start()
 * hands over the handlers, and the test then calls the event methods, so start() has to come first
 * for an event to reach anyone.
 */
#pragma once

#include "platform/PushService.h"

#include <string>

namespace fake {

// A push service the test drives: it decides support, and fires each event.
class FakePushService : public platform::PushService {
public:
    bool isSupported() const override { return m_supported; }
    bool notificationsAvailable() const override { return m_available; }
    void start(const std::string& senderId, bool receiveTokenInApp, platform::PushEvents events) override;

    // Changes only what isSupported() answers; start() does not look at it and is still counted
    // and stored.
    void setSupported(bool supported) { m_supported = supported; }
    void setNotificationsAvailable(bool available) { m_available = available; }
    int startCount() const { return m_starts; }
    const std::string& senderId() const { return m_senderId; }
    // False until start() has been called, then the choice made in the latest call.
    bool receivesTokenInApp() const { return m_receiveTokenInApp; }

    void registerToken(const std::string& token);
    void failRegistration(const std::string& errorId, const std::string& message);
    void notifyInForeground(const platform::PushNotification& notification);
    void resumeFromNotification(const platform::PushNotification& notification);
    void dismissAlert(const platform::PushNotification& notification);

private:
    bool m_supported = true;
    bool m_available = true;
    int m_starts = 0;
    std::string m_senderId;
    bool m_receiveTokenInApp = false;
    platform::PushEvents m_events;
};

} // namespace fake
