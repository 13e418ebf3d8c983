/*
 * Presses an object by sending its stage a tap at its centre, refused when it has no stage or is
 * hidden.
 */
#include "platform/stage/PressStop.h"

#include "platform/stage/Stage.h"

namespace stage {

bool PressStop::keyPressed(int key) {
    return key == Stage::kEnterKey && press();
}

bool PressStop::press() {
    Stage* stage = m_object.stage();
    if (!stage || !m_object.isShown()) {
        return false;
    }
    stage->tapAt(m_object.globalBounds().centre());
    return true;
}

} // namespace stage
