/*
 * Ties four button names to the texts of the age groups and has the PickerList wire them when the
 * clip shows frame 1.
 */
#include "account/AgePicker.h"

namespace account {
namespace {

const PickerList::Choices kChoices = {
    {"b_13", "13-27"}, {"b_28", "28-40"}, {"b_41", "41-59"}, {"b_60", "60+"}};

} // namespace

AgePicker::AgePicker() : m_list(*this, "age_txt", identity::keys::GlobalAge, kChoices) {
    onFrame(1, [this] { m_list.wireButtons(); });
}

std::vector<stage::ControlRequirement> AgePicker::requiredControls() {
    return PickerList::requirements(kChoices, "age_txt");
}

} // namespace account
