#pragma once

// The three profile lists and their drawers on the sign-up form.

#include "account/PickerDrawer.h"
#include "account/PickerList.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <vector>

namespace account {

class StatePicker : public stage::Clip {
public:
    StatePicker();
    static std::vector<stage::ControlRequirement> requiredControls();
    // The fifty two-letter state codes in the order of the list, then "OUT", which writes "NONE".
    static PickerList::Choices stateChoices();

private:
    PickerList m_list;
};

class AgePicker : public stage::Clip {
public:
    AgePicker();
    static std::vector<stage::ControlRequirement> requiredControls();

private:
    PickerList m_list;
};

class GenderPicker : public stage::Clip {
public:
    GenderPicker();
    static std::vector<stage::ControlRequirement> requiredControls();

private:
    PickerList m_list;
};

class StateDrawer : public stage::Clip {
public:
    StateDrawer();
    static std::vector<stage::ControlRequirement> requiredControls();

private:
    PickerDrawer m_drawer;
};

class AgeDrawer : public stage::Clip {
public:
    AgeDrawer();
    static std::vector<stage::ControlRequirement> requiredControls();

private:
    PickerDrawer m_drawer;
};

class GenderDrawer : public stage::Clip {
public:
    GenderDrawer();
    static std::vector<stage::ControlRequirement> requiredControls();

private:
    PickerDrawer m_drawer;
};

} // namespace account
