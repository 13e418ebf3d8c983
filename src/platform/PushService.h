#pragma once

#include <functional>
#include <string>

namespace platform {

struct PushNotification {
    std::string payload;
    std::string badge;
    std::string title;
    std::string alert;
};

struct PushEvents {
    std::function<void(const std::string& token)> tokenRegistered;
    std::function<void(const std::string& errorId, const std::string& message)> registrationFailed;
    std::function<void(const PushNotification&)> notificationInForeground;
    std::function<void(const PushNotification&)> resumedFromNotification;
    std::function<void(const PushNotification&)> alertDismissed;
};

// Push notifications from the platform's provider.
//
// Contract: isSupported() and notificationsAvailable() answer at once. start() registers the device with the
// sender id, the app itself receiving the device token; events then come on the event thread, never inside
// start(), for as long as the app runs. A second start() replaces the events of the first.
class PushService {
public:
    virtual ~PushService() = default;
    virtual bool isSupported() const = 0;
    virtual bool notificationsAvailable() const = 0;
    virtual void start(const std::string& senderId, bool receiveTokenInApp, PushEvents events) = 0;
};

} // namespace platform
