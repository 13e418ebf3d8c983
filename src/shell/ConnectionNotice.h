#pragma once

#include "platform/Clock.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <string>
#include <vector>

namespace net {
class RequestActivity;
}

namespace shell {

// Over every screen of the app: a quiet banner while the hosts cannot be reached (from a failed request to
// the next success), and a small spinner once a screen has waited more than kPatienceMs for a reply it needs.
// Screens keep their own texts; this only adds to them, in the top strip where no screen puts a control.
// Frames: quiet (nothing), unreachable (the banner), waiting (the spinner), unreachable_waiting (both).
class ConnectionNotice : public stage::Clip {
public:
    static constexpr int kPatienceMs = 400;

    ConnectionNotice();
    ~ConnectionNotice() override;
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

protected:
    void leftStage() override;

private:
    void watch();
    void onActivity();
    void onPatienceOver();
    void stopPatience();
    void show();

    net::RequestActivity* m_activity = nullptr;
    platform::TimerId m_patience = 0;
    bool m_waitedLong = false;
};

} // namespace shell
