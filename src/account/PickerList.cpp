/*
 * Turns a table of button names and values into wired buttons. The owning clip calls wireButtons()
 * from its frame set-up, and each press then runs choose() with that button's value.
 */
#include "account/PickerList.h"

#include "identity/SharedValues.h"

namespace account {

PickerList::PickerList(stage::Clip& list, std::string displayField, identity::SharedKey sharedValue,
                       Choices choices)
    : m_list(list), m_displayField(std::move(displayField)), m_sharedValue(sharedValue),
      m_choices(std::move(choices)) {}

std::vector<stage::ControlRequirement> PickerList::requirements(const Choices& choices,
                                                                const char* displayField) {
    std::vector<stage::ControlRequirement> needs;
    for (const auto& choice : choices) {
        needs.push_back({choice.first, stage::ControlKind::Button, {1, 1}});
    }
    needs.push_back({displayField, stage::ControlKind::Text, {1, 1}});
    return needs;
}

void PickerList::wireButtons() {
    for (const auto& [button, value] : m_choices) {
        // The handler keeps its own copy of the value but reaches the list through this.
        m_list.onClick(button, [this, value] { choose(value); });
    }
}

void PickerList::choose(const std::string& value) {
    m_list.setText(m_displayField, value);
    m_list.provided<identity::SharedValues>()->set(m_sharedValue, value);
    // Has to come last: the drawer's "picked" frame reads the shared value at once.
    m_list.parentGotoAndStop("picked");
}

} // namespace account
