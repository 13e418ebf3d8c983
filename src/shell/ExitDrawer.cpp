/*
 * Moves the exit drawer between closed and open and passes control to the parent's "exit" frame.
 * The panel's motion and the modal state are both driven from the frame handlers, so each frame a
 * jump can land on must put them right itself.
 */
#include "shell/ExitDrawer.h"

namespace shell {

ExitDrawer::ExitDrawer() : m_panel(*this, "panel") {
    onFrame("closed", [this] { frameClosed(); });
    onFrame("closed_again", [this] { frameClosed(); });
    onFrame("opening", [this] { m_panel.openUntil("open"); });
    onFrame("closing", [this] { m_panel.closeUntil("closed_again"); });
    onFrame("open", [this] {
        stop();
        m_panel.settle();
        // The modal's callback and the ext button share one way out, through "closing".
        m_modal.opened([this] { gotoAndPlay("closing"); });
        onClick("ext", [this] { gotoAndPlay("closing"); });
        onClick("ebtn", [this] { gotoAndStop("leave"); });
    });
    onFrame("closing", [this] { m_modal.closed(); });
    onFrame("leave", [this] {
        // The jump to "leave" skips "closing", so the modal state is ended here, before the parent
        // moves.
        m_modal.closed();
        parentGotoAndStop("exit");
    });
}

std::vector<std::string> ExitDrawer::requiredLabels() {
    return {"closed", "opening", "open", "closing", "closed_again", "leave"};
}

std::vector<stage::ControlRequirement> ExitDrawer::requiredControls() {
    return {
        {"lnbtn", stage::ControlKind::Button, {"closed"}},
        {"panel", stage::ControlKind::Shape, {"opening", 16}},
        {"ext", stage::ControlKind::Button, {"open"}},
        {"ebtn", stage::ControlKind::Button, {"open"}},
        {"lnbtn", stage::ControlKind::Button, {"closed_again"}},
    };
}

// Serves both closed frames; from either one, lnbtn plays from "opening" again.
void ExitDrawer::frameClosed() {
    stop();
    m_panel.stop();
    m_modal.closed();
    onClick("lnbtn", [this] { gotoAndPlay("opening"); });
}

} // namespace shell
