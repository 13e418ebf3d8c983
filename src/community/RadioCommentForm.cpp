/*
 * Binds the three frames of the radio wall's comment form to a CommentPoster fixed to the radio
 * kind, and lists the controls those frames use. Writing needs five controls on frame 1, the
 * countdown one on frame 2, and the closed form one on frame 3.
 */
#include "community/RadioCommentForm.h"

namespace community {

RadioCommentForm::RadioCommentForm() : m_poster(*this, WallKind::Radio) {
    onFrame(1, [this] { m_poster.writing(); });
    onFrame("thanks", [this] { m_poster.thanks(); });
    onFrame("closed", [this] { m_poster.closed(); });
}

std::vector<stage::ControlRequirement> RadioCommentForm::requiredControls() {
    using stage::ControlKind;
    std::vector<stage::ControlRequirement> needs = {
        {"com", ControlKind::Input, {1, 1}},      {"sub", ControlKind::Button, {1, 1}},
        {"cls_com", ControlKind::Button, {1, 1}}, {"backmsg", ControlKind::Text, {1, 1}},
        {"unsent", ControlKind::Text, {1, 1}},    {"text1", ControlKind::Text, {2, 2}},
        {"comm", ControlKind::Button, {3, 3}},
    };
    return needs;
}

} // namespace community
