#pragma once

#include "identity/SharedKeys.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/ModalDrawer.h"
#include "platform/stage/PanelMotion.h"

#include <optional>
#include <string>
#include <vector>

namespace account {

// The shape the three profile drawers share: closed on frame 1 with its open button, opening over 2-8 (its
// `panel` grows from the layout's closed rectangle), open on 9 with the list and `lcos`, and frame 10 when a
// choice was made, which hands the value back to the member screen through one of its return frames. A
// component of each drawer clip.
class PickerDrawer {
public:
    struct Shape {
        const char* openButton;
        identity::SharedKey pickedValue;                // the shared value the list wrote
        std::optional<identity::SharedKey> handedValue; // the one the member screen reads, if not pickedValue
        const char* ownField;     // the drawer's own text that shows the choice, or null
        const char* returnLabel;  // of the member screen
        bool playsOnAfterHanding; // comes to rest closed on frame 1
    };

    PickerDrawer(stage::Clip& drawer, Shape shape);
    // What a drawer clip looks up: its open button, and on the open frame `lcos` and the list clip.
    static std::vector<stage::ControlRequirement> requirements(const char* openButton, const char* content);
    // The labels a drawer's layout gives: its pickers move it to "picked".
    static std::vector<std::string> labels() { return {"closed", "opening", "open", "picked"}; }

private:
    void frameClosed();
    void frameOpen();
    void frameHandBack();

    stage::Clip& m_drawer;
    Shape m_shape;
    stage::ModalDrawer m_modal;
    stage::PanelMotion m_panel;
};

} // namespace account
