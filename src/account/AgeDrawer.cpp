#include "account/AgeDrawer.h"

namespace account {

AgeDrawer::AgeDrawer() : m_drawer(*this, {"age_btn", "GlobalAge", nullptr, nullptr, 7, true}) {
    m_drawer.wire([this](int frame, std::function<void()> setUp) { onFrame(frame, std::move(setUp)); });
}

std::vector<stage::ControlRequirement> AgeDrawer::requiredControls() {
    auto needs = PickerDrawer::requirements("age_btn", "content_mc");
    return needs;
}

} // namespace account
