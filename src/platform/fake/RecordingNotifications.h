#pragma once

#include "platform/DesktopNotifications.h"

#include <vector>

namespace fake {

// Every notice the logic asked the desktop to show, oldest first.
class RecordingNotifications : public platform::DesktopNotifications {
public:
    void show(const platform::DesktopNotice& notice) override { m_shown.push_back(notice); }
    const std::vector<platform::DesktopNotice>& shown() const { return m_shown; }

private:
    std::vector<platform::DesktopNotice> m_shown;
};

} // namespace fake
