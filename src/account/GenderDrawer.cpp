/*
 * Configures a PickerDrawer with gen_btn, the shared Global_GEN value and the gender_picked label,
 * and passes on that class's label and control requirements.
 */
#include "account/GenderDrawer.h"

namespace account {

GenderDrawer::GenderDrawer()
    : m_drawer(*this, {"gen_btn", identity::keys::Global_GEN, std::nullopt, nullptr, "gender_picked", true}) {
}

std::vector<std::string> GenderDrawer::requiredLabels() {
    return PickerDrawer::labels();
}

std::vector<stage::ControlRequirement> GenderDrawer::requiredControls() {
    auto needs = PickerDrawer::requirements("gen_btn", "content_mc");
    return needs;
}

} // namespace account
