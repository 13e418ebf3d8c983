#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/ModalDrawer.h"

#include <string>
#include <vector>

namespace account {

// The shape the three profile drawers share: closed on frame 1 with its open button, opening over 2-8, open
// on 9 with the list and `lcos`, and frame 10 when a choice was made, which hands the value back to the
// member screen through one of its return frames. A component of each drawer clip.
class PickerDrawer {
public:
    struct Shape {
        const char* openButton;
        const char* pickedValue;  // the shared value the list wrote
        const char* handedValue;  // the shared value the member screen reads, or null to hand pickedValue
        const char* ownField;     // the drawer's own text that shows the choice, or null
        int returnFrame;          // of the member screen
        bool playsOnAfterHanding; // comes to rest closed on frame 1
    };

    PickerDrawer(stage::Clip& drawer, Shape shape);
    // What a drawer clip looks up: its open button, and on the open frame `lcos` and the list clip.
    static std::vector<stage::ControlRequirement> requirements(const char* openButton, const char* content);
    // Registers the drawer's frame set-ups; call from the drawer's constructor.
    template <class RegisterFrame> void wire(RegisterFrame onFrame) {
        onFrame(1, [this] { frameClosed(); });
        onFrame(9, [this] { frameOpen(); });
        onFrame(10, [this] { frameHandBack(); });
    }

private:
    void frameClosed();
    void frameOpen();
    void frameHandBack();

    stage::Clip& m_drawer;
    Shape m_shape;
    stage::ModalDrawer m_modal;
};

} // namespace account
