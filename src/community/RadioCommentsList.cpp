/*
 * Switches the radio comments list between open and collapsed, with a CommentsWall fixed to the
 * radio kind doing the fetching while it is open.
 */
#include "community/RadioCommentsList.h"

namespace community {

RadioCommentsList::RadioCommentsList() : m_wall(*this, WallKind::Radio) {
    onFrame(1, [this] { frameOpen(); });
    onFrame("collapsed", [this] { frameCollapsed(); });
}

std::vector<stage::ControlRequirement> RadioCommentsList::requiredControls() {
    using stage::ControlKind;
    std::vector<stage::ControlRequirement> needs = {
        {"comm_txt", ControlKind::Text, {1, 1}},   {"sbar2", ControlKind::ScrollBar, {1, 1}},
        {"timer_txt2", ControlKind::Text, {1, 1}}, {"clse", ControlKind::Button, {1, 1}},
        {"theopen", ControlKind::Button, {2, 2}},
    };
    return needs;
}

void RadioCommentsList::frameOpen() {
    stop();
    m_wall.open();
    onClick("clse", [this] {
        // Collapsing does not end the clip, so without this the timer would keep fetching;
        // `theopen` starts it again by way of `frameOpen`.
        m_wall.stopRefresh();
        gotoAndStop("collapsed");
    });
}

void RadioCommentsList::frameCollapsed() {
    stop();
    onClick("theopen", [this] { gotoAndStop("open"); });
}

} // namespace community
