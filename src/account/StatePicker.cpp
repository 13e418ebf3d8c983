/*
 * Builds the state list from one table that serves both the button wiring and the control
 * requirements, so a changed entry reaches both.
 */
#include "account/StatePicker.h"

namespace account {

PickerList::Choices StatePicker::stateChoices() {
    static const char* const kStates[] = {
        "AL", "AK", "AZ", "AR", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "ID", "IL", "IN", "IA", "KS", "KY",
        "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO", "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND",
        "OH", "OK", "OR", "PA", "RI", "SC", "SD", "TN", "TX", "UT", "VT", "VA", "WA", "WV", "WI", "WY"};
    PickerList::Choices choices;
    for (const char* state : kStates) {
        // Name and value are the same: button "NY" writes "NY".
        choices.emplace_back(state, state);
    }
    // The one entry whose value differs from its button name, so readers of GlobalUserstate must
    // expect four letters too.
    choices.emplace_back("OUT", "NONE");
    return choices;
}

StatePicker::StatePicker() : m_list(*this, "STATE_txt", identity::keys::GlobalUserstate, stateChoices()) {
    onFrame(1, [this] { m_list.wireButtons(); });
}

std::vector<stage::ControlRequirement> StatePicker::requiredControls() {
    return PickerList::requirements(stateChoices(), "STATE_txt");
}

} // namespace account
