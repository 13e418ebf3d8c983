#pragma once

#include "account/PickerDrawer.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <string>
#include <vector>

namespace account {

// The drawer of the state list; it keeps showing the chosen code on its hand-back frame.
class StateDrawer : public stage::Clip {
public:
    StateDrawer();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

private:
    PickerDrawer m_drawer;
};

} // namespace account
