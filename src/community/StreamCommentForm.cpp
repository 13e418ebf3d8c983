#include "community/StreamCommentForm.h"

namespace community {

StreamCommentForm::StreamCommentForm() : m_poster(*this, WallKind::Stream) {
    onFrame(1, [this] { m_poster.writing(); });
    onFrame("thanks", [this] { m_poster.thanks(); });
    onFrame("closed", [this] { m_poster.closed(); });
}

std::vector<stage::ControlRequirement> StreamCommentForm::requiredControls() {
    using stage::ControlKind;
    std::vector<stage::ControlRequirement> needs = {
        {"com", ControlKind::Input, {1, 1}},      {"sub", ControlKind::Button, {1, 1}},
        {"cls_com", ControlKind::Button, {1, 1}}, {"backmsg", ControlKind::Text, {1, 1}},
        {"unsent", ControlKind::Text, {1, 1}},    {"text1", ControlKind::Text, {2, 2}},
        {"comm", ControlKind::Button, {3, 3}},
    };
    // The stream's id and name, filled on frame 1 from the stream screen's choice; only the name is sent.
    needs.push_back({"stream", ControlKind::Value, {1, 1}});
    needs.push_back({"stream_nm", ControlKind::Value, {1, 1}});
    return needs;
}

} // namespace community
