/*
 * Configures the shared drawer for states: a picked "CA" is shown in sent2, stored under
 * GlobalUserstate2, and the member screen moves to "state_picked".
 */
#include "account/StateDrawer.h"

namespace account {

StateDrawer::StateDrawer()
    : m_drawer(*this, {"stbtn", identity::keys::GlobalUserstate, identity::keys::GlobalUserstate2, "sent2",
                       "state_picked", false}) {}

std::vector<std::string> StateDrawer::requiredLabels() {
    return PickerDrawer::labels();
}

std::vector<stage::ControlRequirement> StateDrawer::requiredControls() {
    auto needs = PickerDrawer::requirements("stbtn", "content_mc2");
    // Needed on frame 10 only, the hand-back frame.
    needs.push_back({"sent2", stage::ControlKind::Text, {10, 10}});
    return needs;
}

} // namespace account
