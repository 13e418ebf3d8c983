/*
 * Supplies a notifier that drops each notice.
 */
#include "platform/DesktopNotifications.h"

namespace platform {
namespace {

class UnavailableNotifications : public DesktopNotifications {
public:
    void show(const DesktopNotice&) override {}
};

} // namespace

DesktopNotifications& desktopNotificationsUnavailable() {
    // Built on the first call, then shared by every caller.
    static UnavailableNotifications notifications;
    return notifications;
}

} // namespace platform
