#include "account/GenderDrawer.h"

namespace account {

GenderDrawer::GenderDrawer() : m_drawer(*this, {"gen_btn", "Global_GEN", nullptr, nullptr, 8, true}) {
    m_drawer.wire([this](int frame, std::function<void()> setUp) { onFrame(frame, std::move(setUp)); });
}

std::vector<stage::ControlRequirement> GenderDrawer::requiredControls() {
    auto needs = PickerDrawer::requirements("gen_btn", "content_mc");
    return needs;
}

} // namespace account
