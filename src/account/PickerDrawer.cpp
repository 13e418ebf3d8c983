/*
 * Drives a drawer clip by its frame labels: the open button leads from "closed" through "opening"
 * to "open", and a choice in the list moves it to "picked", which hands the value over. The modal
 * state has to follow the frames, opened on the open frame and closed on both ways out.
 */
#include "account/PickerDrawer.h"

#include "identity/SharedValues.h"

namespace account {

PickerDrawer::PickerDrawer(stage::Clip& drawer, Shape shape)
    : m_drawer(drawer), m_shape(shape), m_modal(drawer), m_panel(drawer, "panel") {
    m_drawer.onFrame("closed", [this] { frameClosed(); });
    m_drawer.onFrame("opening", [this] { m_panel.openUntil("open"); });
    m_drawer.onFrame("open", [this] { frameOpen(); });
    m_drawer.onFrame("picked", [this] { frameHandBack(); });
}

std::vector<stage::ControlRequirement> PickerDrawer::requirements(const char* openButton,
                                                                  const char* content) {
    return {{openButton, stage::ControlKind::Button, {1, 1}},
            {"panel", stage::ControlKind::Shape, {2, 9}},
            {"lcos", stage::ControlKind::Button, {9, 9}},
            {content, stage::ControlKind::Clip, {9, 9}}};
}

void PickerDrawer::frameClosed() {
    m_drawer.stop();
    m_panel.stop();
    m_modal.closed();
    // Wired on each entry to the closed frame, the one frame the open button is required on.
    m_drawer.onClick(m_shape.openButton, [this] {
        // The open list lies over the whole form, the other drawers included.
        if (stage::Clip* screen = m_drawer.parent()) {
            screen->bringToFront(&m_drawer);
        }
        m_drawer.gotoAndPlay("opening");
    });
}

void PickerDrawer::frameOpen() {
    m_drawer.stop();
    m_panel.settle();
    // Closing plays no animation.
    m_modal.opened([this] { m_drawer.gotoAndStop("closed"); });
    m_drawer.onClick("lcos", [this] { m_drawer.gotoAndStop("closed"); });
}

void PickerDrawer::frameHandBack() {
    m_drawer.stop();
    // A pick jumps here from the open frame without passing "closed", so the modal state is ended
    // here too.
    m_modal.closed();
    auto* values = m_drawer.provided<identity::SharedValues>();
    std::string value = values->get(m_shape.pickedValue);
    if (m_shape.ownField) {
        m_drawer.setText(m_shape.ownField, value);
        // Read back, so what is handed on is the text as the field holds it.
        value = m_drawer.textOf(m_shape.ownField);
    }
    if (m_shape.handedValue) {
        values->set(*m_shape.handedValue, value);
    }
    if (m_shape.playsOnAfterHanding) {
        m_drawer.play();
    }
    // Comes after the store, so that the member screen's return frame finds the value in place.
    m_drawer.parentGotoAndStop(m_shape.returnLabel);
}

} // namespace account
