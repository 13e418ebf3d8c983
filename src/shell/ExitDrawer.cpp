#include "shell/ExitDrawer.h"

namespace shell {

ExitDrawer::ExitDrawer() : m_panel(*this, "panel") {
    onFrame("closed", [this] { frameClosed(); });
    onFrame(kClosedAgainFrame, [this] { frameClosed(); });
    onFrame("opening", [this] { m_panel.openUntil("open"); });
    onFrame("closing", [this] { m_panel.closeUntil(kClosedAgainFrame); });
    onFrame("open", [this] {
        stop();
        m_panel.settle();
        m_modal.opened([this] { gotoAndPlay("closing"); });
        onClick("ext", [this] { gotoAndPlay("closing"); });
        onClick("ebtn", [this] { gotoAndStop("leave"); });
    });
    onFrame("closing", [this] { m_modal.closed(); });
    onFrame("leave", [this] {
        m_modal.closed();
        parentGotoAndStop("exit");
    });
}

std::vector<std::string> ExitDrawer::requiredLabels() {
    return {"closed", "opening", "open", "closing", "leave"};
}

std::vector<stage::ControlRequirement> ExitDrawer::requiredControls() {
    return {
        {"lnbtn", stage::ControlKind::Button, {1, 1}},
        {"panel", stage::ControlKind::Shape, {2, kClosedAgainFrame - 1}},
        {"ext", stage::ControlKind::Button, {9, 9}},
        {"ebtn", stage::ControlKind::Button, {9, 9}},
        {"lnbtn", stage::ControlKind::Button, {kClosedAgainFrame, kClosedAgainFrame}},
    };
}

void ExitDrawer::frameClosed() {
    stop();
    m_panel.stop();
    m_modal.closed();
    onClick("lnbtn", [this] { gotoAndPlay("opening"); });
}

} // namespace shell
