/*
 * Runs a drawer's panel between its closed and its placed rectangle. Each public call ends in
 * move, which reads both rectangles from the panel's layout line and starts one tween. The panel
 * must be placed on the drawer's current frame when the call is made; otherwise the failure is
 * logged and no motion starts.
 */
#include "platform/stage/PanelMotion.h"

#include "platform/stage/Stage.h"

#include <cstdio>

namespace stage {
namespace {

bool parseRect(const std::string& text, Rect& out) {
    // The %c matches only if something follows the fourth number: "64,0,0,0" gives 4 and passes,
    // "64,0,0,0x" gives 5 and fails.
    char tail = 0;
    return std::sscanf(text.c_str(), "%lf,%lf,%lf,%lf%c", &out.x, &out.y, &out.width, &out.height, &tail) ==
           4;
}

} // namespace

PanelMotion::PanelMotion(Clip& drawer, std::string panelName, Easing easing)
    : m_drawer(drawer), m_panelName(std::move(panelName)), m_easing(easing) {}

void PanelMotion::open(int frames) {
    move(true, frames);
}

void PanelMotion::openUntil(std::string_view label) {
    moveUntil(true, label);
}

void PanelMotion::closeUntil(std::string_view label) {
    moveUntil(false, label);
}

void PanelMotion::moveUntil(bool opening, std::string_view label) {
    const auto frame = m_drawer.layout() ? m_drawer.layout()->frameOfLabel(std::string(label)) : std::nullopt;
    if (!frame) {
        m_drawer.log(m_drawer.className() + ": no label \"" + std::string(label) + "\" to " +
                     (opening ? "open" : "close") + " the panel until");
        return;
    }
    // The label's own frame is not counted: from frame 2 to a label on frame 9 is 7 frames.
    move(opening, *frame - m_drawer.currentFrame());
}

void PanelMotion::close(int frames) {
    move(false, frames);
}

void PanelMotion::move(bool opening, int frames) {
    DisplayObject* panel = m_drawer.child(m_panelName);
    const PlacedControl* placed = panel ? m_drawer.placementOf(panel) : nullptr;
    if (!placed) {
        m_drawer.log(m_drawer.className() + ": no panel '" + m_panelName + "' placed on frame " +
                     std::to_string(m_drawer.currentFrame()));
        return;
    }
    Rect closed;
    if (!parseRect(placed->property("closed"), closed)) {
        m_drawer.log(m_drawer.className() + ": panel '" + m_panelName + "' needs closed=X,Y,W,H");
        return;
    }
    // Both ends come from the layout, not from where the panel is now.
    const Rect open{placed->x, placed->y, placed->width, placed->height};
    const double durationMs = m_drawer.stage() ? frames * m_drawer.stage()->frameIntervalMs() : 0;
    m_motion.start(*panel, opening ? closed : open, opening ? open : closed, durationMs, m_easing);
}

} // namespace stage
