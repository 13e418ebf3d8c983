#pragma once

#include "account/PickerList.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <vector>

namespace account {

// The list of the four age groups.
class AgePicker : public stage::Clip {
public:
    AgePicker();
    static std::vector<stage::ControlRequirement> requiredControls();

private:
    PickerList m_list;
};

} // namespace account
