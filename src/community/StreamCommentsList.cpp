/*
 * Switches the stream wall between an open frame, where the wall runs, and a collapsed one, which
 * offers only the button to open it again. Each frame handler stops the clip first, so only the
 * two buttons move it.
 */
#include "community/StreamCommentsList.h"

namespace community {

StreamCommentsList::StreamCommentsList() : m_wall(*this, WallKind::Stream) {
    onFrame(1, [this] { frameOpen(); });
    onFrame("collapsed", [this] { frameCollapsed(); });
}

std::vector<stage::ControlRequirement> StreamCommentsList::requiredControls() {
    using stage::ControlKind;
    std::vector<stage::ControlRequirement> needs = {
        {"comm_txt", ControlKind::Text, {1, 1}},   {"sbar2", ControlKind::ScrollBar, {1, 1}},
        {"timer_txt2", ControlKind::Text, {1, 1}}, {"clse", ControlKind::Button, {1, 1}},
        {"theopen", ControlKind::Button, {2, 2}},
    };
    // The stream's id and name, filled on frame 1 from the stream screen's choice; only the name is sent.
    needs.push_back({"stream", ControlKind::Value, {1, 1}});
    needs.push_back({"stream_nm", ControlKind::Value, {1, 1}});
    return needs;
}

void StreamCommentsList::frameOpen() {
    stop();
    m_wall.open();
    // The wall is a member and outlives frame 1, so its refresh is ended here, before the move to
    // a frame without its text controls.
    onClick("clse", [this] {
        m_wall.stopRefresh();
        gotoAndStop("collapsed");
    });
}

void StreamCommentsList::frameCollapsed() {
    stop();
    onClick("theopen", [this] { gotoAndStop("open"); });
}

} // namespace community
