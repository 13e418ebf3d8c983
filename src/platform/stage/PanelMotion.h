#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/Tween.h"

#include <string>
#include <string_view>

namespace stage {

// The panel of a drawer that opens and closes on its timeline: one control (a rect, say) that grows from
// the rectangle its layout line gives as `closed=X,Y,W,H` to where it is placed while the drawer plays its
// opening frames, and shrinks back while it plays its closing ones. The motion is a tween on the frame
// clock lasting those frames; the drawer's open frame settles it exactly. A component of the drawer clip.
//
//     rect panel frames=2-9 at=-156,-330 size=440,660 fill=#24242e closed=64,0,0,0
class PanelMotion {
public:
    PanelMotion(Clip& drawer, std::string panelName, Easing easing = Easing::QuadInOut);

    // From closed to placed, over that many frames of the drawer's timeline.
    void open(int frames);
    // From closed to placed, over the frames from the one shown now to the one of that label.
    void openUntil(std::string_view label);
    // From placed to closed.
    void close(int frames);
    // From placed to closed, over the frames from the one shown now to the one of that label.
    void closeUntil(std::string_view label);
    // From placed to closed, over the frames from the one shown now through the drawer's last.
    void closeThroughLastFrame() { close(m_drawer.totalFrames() - m_drawer.currentFrame() + 1); }
    // Ends a motion under way at its end.
    void settle() { m_motion.finish(); }
    void stop() { m_motion.stop(); }

private:
    void move(bool opening, int frames);
    void moveUntil(bool opening, std::string_view label);

    Clip& m_drawer;
    std::string m_panelName;
    Easing m_easing;
    RectTween m_motion;
};

} // namespace stage
