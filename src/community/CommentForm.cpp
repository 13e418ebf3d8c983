/*
 * Binds the three frames of a comment form to a CommentPoster, which does the work of each, and
 * lists the controls a layout must have for it. The wall kind goes both to the poster and to the
 * control list.
 */
#include "community/CommentForm.h"

namespace community {

CommentForm::CommentForm(WallKind kind) : m_poster(*this, kind) {
    onFrame(1, [this] { m_poster.writing(); });
    onFrame("thanks", [this] { m_poster.thanks(); });
    onFrame("closed", [this] { m_poster.closed(); });
}

std::vector<stage::ControlRequirement> CommentForm::requiredControls(WallKind kind) {
    using stage::ControlKind;
    // The stream wall adds its two value fields on frame 1; for the radio wall `wallFields` is
    // empty and the list stays at seven.
    return stage::joinRequirements({
        {
            {"com", ControlKind::Input, {1, 1}},
            {"sub", ControlKind::Button, {1, 1}},
            {"cls_com", ControlKind::Button, {1, 1}},
            {"backmsg", ControlKind::Text, {1, 1}},
            {"unsent", ControlKind::Text, {1, 1}},
            {"text1", ControlKind::Text, {2, 2}},
            {"comm", ControlKind::Button, {3, 3}},
        },
        wallFields(kind),
    });
}

} // namespace community
