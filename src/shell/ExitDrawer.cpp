#include "shell/ExitDrawer.h"

namespace shell {

ExitDrawer::ExitDrawer() {
    onFrame("closed", [this] { frameClosed(); });
    onFrame(17, [this] { frameClosed(); });
    onFrame("open", [this] {
        stop();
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
        {"ext", stage::ControlKind::Button, {9, 9}},
        {"ebtn", stage::ControlKind::Button, {9, 9}},
        {"lnbtn", stage::ControlKind::Button, {17, 17}},
    };
}

void ExitDrawer::frameClosed() {
    stop();
    m_modal.closed();
    onClick("lnbtn", [this] { gotoAndPlay("opening"); });
}

} // namespace shell
