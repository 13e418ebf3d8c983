/*
 * Refreshes three texts from the shared values at each pass through frame 1; the handler does not
 * stop the clip, so later changes are picked up on the next pass.
 */
#include "shell/NameTicker.h"

#include "identity/SharedValues.h"

namespace shell {

NameTicker::NameTicker() {
    onFrame(1, [this] {
        auto* values = provided<identity::SharedValues>();
        // With no shared values the texts keep what they had.
        if (!values) {
            return;
        }
        setText("art_alb", values->get(identity::keys::GlobalUsername));
        setText("art_nam", values->get(identity::keys::GlobalUsername2));
        setText("roll_txt", values->get(identity::keys::GlobalUsername2));
    });
}

std::vector<stage::ControlRequirement> NameTicker::requiredControls() {
    using stage::ControlKind;
    return {
        {"art_alb", ControlKind::Text, {1, 1}},
        {"art_nam", ControlKind::Value, {1, 1}},
        {"roll_txt", ControlKind::Text, {1, 1}},
    };
}

} // namespace shell
