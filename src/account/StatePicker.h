#pragma once

#include "account/PickerList.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <vector>

namespace account {

// The list of the fifty states and OUT, for a fan outside them, which writes "NONE".
class StatePicker : public stage::Clip {
public:
    StatePicker();
    static std::vector<stage::ControlRequirement> requiredControls();
    // The fifty two-letter state codes in the order of the list, then "OUT".
    static PickerList::Choices stateChoices();

private:
    PickerList m_list;
};

} // namespace account
