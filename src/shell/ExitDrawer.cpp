#include "shell/ExitDrawer.h"

namespace shell {

ExitDrawer::ExitDrawer() : m_panel(*this, "panel") {
    onFrame(1, [this] { frameClosed(); });
    onFrame(kClosedAgainFrame, [this] { frameClosed(); });
    onFrame(2, [this] { m_panel.open(kOpenFrame - 2); });
    onFrame(kOpenFrame + 1, [this] { m_panel.close(kClosedAgainFrame - kOpenFrame - 1); });
    onFrame(kOpenFrame, [this] {
        stop();
        m_panel.settle();
        onClick("ext", [this] { gotoAndPlay(10); });
        onClick("ebtn", [this] { gotoAndStop(18); });
    });
    onFrame(18, [this] { parentGotoAndStop("exit"); });
}

std::vector<stage::ControlRequirement> ExitDrawer::requiredControls() {
    return {
        {"lnbtn", stage::ControlKind::Button, {1, 1}},
        {"panel", stage::ControlKind::Shape, {2, kClosedAgainFrame - 1}},
        {"ext", stage::ControlKind::Button, {9, 9}},
        {"ebtn", stage::ControlKind::Button, {9, 9}},
        {"lnbtn", stage::ControlKind::Button, {17, 17}},
    };
}

void ExitDrawer::frameClosed() {
    stop();
    m_panel.stop();
    onClick("lnbtn", [this] { gotoAndPlay(2); });
}

} // namespace shell
