#include "shell/ExitDrawer.h"

namespace shell {

ExitDrawer::ExitDrawer() {
    onFrame(1, [this] { frameClosed(); });
    onFrame(17, [this] { frameClosed(); });
    onFrame(9, [this] {
        stop();
        m_modal.opened([this] { gotoAndPlay(10); });
        onClick("ext", [this] { gotoAndPlay(10); });
        onClick("ebtn", [this] { gotoAndStop(18); });
    });
    onFrame(10, [this] { m_modal.closed(); });
    onFrame(18, [this] {
        m_modal.closed();
        parentGotoAndStop("exit");
    });
}

std::vector<stage::ControlRequirement> ExitDrawer::requiredControls() {
    return {
        {"lnbtn", stage::ControlKind::Button, {1, 1}},
        {"ext", stage::ControlKind::Button, {9, 9}},
        {"ebtn", stage::ControlKind::Button, {9, 9}},
        {"lnbtn", stage::ControlKind::Button, {17, 17}},
    };
}

void ExitDrawer::frameClosed() {
    stop();
    m_modal.closed();
    onClick("lnbtn", [this] { gotoAndPlay(2); });
}

} // namespace shell
