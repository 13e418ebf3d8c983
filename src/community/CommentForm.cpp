#include "community/CommentForm.h"

namespace community {

CommentForm::CommentForm(WallKind kind) : m_poster(*this, kind) {
    onFrame(1, [this] { m_poster.writing(); });
    onFrame("thanks", [this] { m_poster.thanks(); });
    onFrame("closed", [this] { m_poster.closed(); });
}

std::vector<stage::ControlRequirement> CommentForm::requiredControls(WallKind kind) {
    using stage::ControlKind;
    std::vector<stage::ControlRequirement> needs = {
        {"com", ControlKind::Input, {1, 1}},      {"sub", ControlKind::Button, {1, 1}},
        {"cls_com", ControlKind::Button, {1, 1}}, {"backmsg", ControlKind::Text, {1, 1}},
        {"text1", ControlKind::Text, {2, 2}},     {"comm", ControlKind::Button, {3, 3}},
    };
    appendWallFields(needs, kind);
    return needs;
}

void CommentForm::registerAs(stage::ClipRegistry& registry, const std::string& className, WallKind kind) {
    registry.add(
        className, [kind] { return std::make_shared<CommentForm>(kind); }, requiredControls(kind),
        requiredLabels());
}

} // namespace community
