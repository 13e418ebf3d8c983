/*
 * Switches a comments list between its open and collapsed frames. Opening hands over to the
 * CommentsWall, which fetches and keeps refreshing; this class only starts and stops it.
 */
#include "community/CommentsList.h"

namespace community {

CommentsList::CommentsList(WallKind kind) : m_wall(*this, kind) {
    onFrame(1, [this] { frameOpen(); });
    onFrame("collapsed", [this] { frameCollapsed(); });
}

std::vector<stage::ControlRequirement> CommentsList::requiredControls(WallKind kind) {
    using stage::ControlKind;
    return stage::joinRequirements({
        {
            {"comm_txt", ControlKind::Text, {1, 1}},
            {"sbar2", ControlKind::ScrollBar, {1, 1}},
            {"timer_txt2", ControlKind::Text, {1, 1}},
            {"clse", ControlKind::Button, {1, 1}},
            {"theopen", ControlKind::Button, {2, 2}},
        },
        wallFields(kind),
    });
}

void CommentsList::frameOpen() {
    stop();
    m_wall.open();
    onClick("clse", [this] {
        // The clip lives on while collapsed and its timer with it, so the refresh has to be
        // stopped here, or the fetches would go on behind the collapsed list.
        m_wall.stopRefresh();
        gotoAndStop("collapsed");
    });
}

void CommentsList::frameCollapsed() {
    stop();
    onClick("theopen", [this] { gotoAndStop("open"); });
}

} // namespace community
