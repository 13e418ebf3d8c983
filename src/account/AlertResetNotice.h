#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <string>
#include <vector>

namespace account {

// A notice the member network controls: when its check answers "not ready" it slides in (frames 2-5) and
// rests on frame 6, whose button `res` starts the app's exit sequence.
class AlertResetNotice : public stage::Clip {
public:
    AlertResetNotice();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();
};

} // namespace account
