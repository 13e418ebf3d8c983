#include "shell/ListDrawer.h"

namespace shell {

ListDrawer::ListDrawer() {
    onFrame(1, [this] {
        stop();
        m_modal.closed();
        onClick("chag_btn", [this] { gotoAndPlay(2); });
    });
    onFrame(kOpenFrame, [this] {
        stop();
        // Closing is going back to the closed drawer; the layout gives it no control of its own.
        m_modal.opened([this] { gotoAndStop(1); });
        onClick("my_list", [this] { parentGotoAndStop("list"); });
        onClick("art_list", [this] { parentGotoAndStop("music"); });
        onClick("closs", [this] { parentGotoAndStop("music_back"); });
    });
}

std::vector<stage::ControlRequirement> ListDrawer::requiredControls() {
    using stage::ControlKind;
    return {
        {"chag_btn", ControlKind::Button, {1, 1}},
        {"my_list", ControlKind::Button, {kOpenFrame, kOpenFrame}},
        {"art_list", ControlKind::Button, {kOpenFrame, kOpenFrame}},
        {"closs", ControlKind::Button, {kOpenFrame, kOpenFrame}},
    };
}

} // namespace shell
