#pragma once

#include <string>

namespace platform {

// One alert for the fan, as the desktop shows it.
struct DesktopNotice {
    std::string summary;
    std::string body;

    bool operator==(const DesktopNotice&) const = default;
};

// The desktop's notifications.
//
// Contract: show() is called on the event thread and returns at once. The notice takes the place of the one
// shown before it (the fan sees the latest alert, not a pile of them); opening it from the desktop brings the
// app's window up. Where the desktop shows no notifications, the platform shows the notice as best it can,
// or not at all; the logic never hears of the difference.
class DesktopNotifications {
public:
    virtual ~DesktopNotifications() = default;
    virtual void show(const DesktopNotice& notice) = 0;
};

// The notifications of a platform without any: nothing is shown.
DesktopNotifications& desktopNotificationsUnavailable();

} // namespace platform
