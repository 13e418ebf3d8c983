/*
 * Drives a three-state drawer: a click on chag_btn plays the opening frames while the panel moves,
 * and the open frame settles the panel and offers its choices. Those choices move the parent clip
 * and not the drawer, and the modal state is told of each opening and closing.
 */
#include "shell/ListDrawer.h"

namespace shell {

ListDrawer::ListDrawer() : m_panel(*this, "panel") {
    onFrame("closed", [this] {
        stop();
        m_panel.stop();
        // This also runs on the first entry to frame 1, before anything was opened, so closed()
        // must accept a drawer that is not open.
        m_modal.closed();
        onClick("chag_btn", [this] { gotoAndPlay("opening"); });
    });
    onFrame("opening", [this] { m_panel.openUntil("open"); });
    onFrame("open", [this] {
        stop();
        m_panel.settle();
        // Closing is going back to the closed drawer; the layout gives it no control of its own.
        m_modal.opened([this] { gotoAndStop("closed"); });
        onClick("my_list", [this] { parentGotoAndStop("list"); });
        onClick("art_list", [this] { parentGotoAndStop("music"); });
        onClick("closs", [this] { parentGotoAndStop("music_back"); });
    });
}

std::vector<std::string> ListDrawer::requiredLabels() {
    return {"closed", "opening", "open"};
}

std::vector<stage::ControlRequirement> ListDrawer::requiredControls() {
    using stage::ControlKind;
    return {
        {"chag_btn", ControlKind::Button, {"closed"}}, {"panel", ControlKind::Shape, {"opening", "open"}},
        {"my_list", ControlKind::Button, {"open"}},    {"art_list", ControlKind::Button, {"open"}},
        {"closs", ControlKind::Button, {"open"}},
    };
}

} // namespace shell
