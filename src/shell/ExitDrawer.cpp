#include "shell/ExitDrawer.h"

namespace shell {

ExitDrawer::ExitDrawer() {
    onFrame(1, [this] { frameClosed(); });
    onFrame(17, [this] { frameClosed(); });
    onFrame(9, [this] {
        stop();
        onClick("ext", [this] { gotoAndPlay(10); });
        onClick("ebtn", [this] { gotoAndStop(18); });
    });
    onFrame(18, [this] { parentGotoAndStop("exit"); });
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
    onClick("lnbtn", [this] { gotoAndPlay(2); });
}

} // namespace shell
