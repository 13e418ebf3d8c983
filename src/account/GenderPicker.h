#pragma once

#include "account/PickerList.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <vector>

namespace account {

// The list of the two genders.
class GenderPicker : public stage::Clip {
public:
    GenderPicker();
    static std::vector<stage::ControlRequirement> requiredControls();

private:
    PickerList m_list;
};

} // namespace account
