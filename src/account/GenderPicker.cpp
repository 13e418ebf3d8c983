/*
 * Offers Male and Female through a PickerList built on gen_txt and the shared Global_GEN value,
 * with its buttons wired on frame 1.
 */
#include "account/GenderPicker.h"

namespace account {
namespace {

const PickerList::Choices kChoices = {{"mal", "Male"}, {"fem", "Female"}};

} // namespace

GenderPicker::GenderPicker() : m_list(*this, "gen_txt", identity::keys::Global_GEN, kChoices) {
    onFrame(1, [this] { m_list.wireButtons(); });
}

std::vector<stage::ControlRequirement> GenderPicker::requiredControls() {
    return PickerList::requirements(kChoices, "gen_txt");
}

} // namespace account
