#include "account/AgeDrawer.h"

namespace account {

AgeDrawer::AgeDrawer() : m_drawer(*this, {"age_btn", "GlobalAge", nullptr, nullptr, "age_picked", true}) {}

std::vector<std::string> AgeDrawer::requiredLabels() {
    return PickerDrawer::labels();
}

std::vector<stage::ControlRequirement> AgeDrawer::requiredControls() {
    auto needs = PickerDrawer::requirements("age_btn", "content_mc");
    return needs;
}

} // namespace account
