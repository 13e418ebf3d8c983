#pragma once

#include "identity/SharedKeys.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <string>
#include <utility>
#include <vector>

namespace account {

// A list of choice buttons: a press writes its value into the list's display field and into a shared value,
// then moves the drawer that holds the list to its frame 10. A component of each picker clip.
class PickerList {
public:
    using Choices = std::vector<std::pair<std::string, std::string>>; // button name, value written

    PickerList(stage::Clip& list, std::string displayField, identity::SharedKey sharedValue, Choices choices);
    void wireButtons();
    // What a list clip looks up: a button per choice and the display field, on its one frame.
    static std::vector<stage::ControlRequirement> requirements(const Choices& choices,
                                                               const char* displayField);
    const Choices& choices() const { return m_choices; }

private:
    void choose(const std::string& value);

    stage::Clip& m_list;
    std::string m_displayField;
    identity::SharedKey m_sharedValue;
    Choices m_choices;
};

} // namespace account
