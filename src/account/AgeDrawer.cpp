/*
 * Configures a PickerDrawer with age_btn, the shared age value and the age_picked label, and
 * passes on that class's label and control requirements.
 */
#include "account/AgeDrawer.h"

namespace account {

AgeDrawer::AgeDrawer()
    : m_drawer(*this, {"age_btn", identity::keys::GlobalAge, std::nullopt, nullptr, "age_picked", true}) {}

std::vector<std::string> AgeDrawer::requiredLabels() {
    return PickerDrawer::labels();
}

std::vector<stage::ControlRequirement> AgeDrawer::requiredControls() {
    auto needs = PickerDrawer::requirements("age_btn", "content_mc");
    return needs;
}

} // namespace account
