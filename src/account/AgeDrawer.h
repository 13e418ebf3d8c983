/*
 * Declares a clip that holds its PickerDrawer by value and hands it a reference to itself, so both
 * share one lifetime.
 */
#pragma once

#include "account/PickerDrawer.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <string>
#include <vector>

namespace account {

// The drawer of the age list.
class AgeDrawer : public stage::Clip {
public:
    AgeDrawer();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

private:
    PickerDrawer m_drawer;
};

} // namespace account
