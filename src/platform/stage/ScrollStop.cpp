/*
 * Turns keys into scrollTo calls, whose clamp takes care of steps past either end; a handled key
 * counts as used even when the content can't move further.
 */
#include "platform/stage/ScrollStop.h"

#include "platform/stage/Scrollable.h"
#include "platform/stage/Stage.h"

#include <algorithm>

namespace stage {

bool ScrollStop::keyPressed(int key) {
    // A window of 300 pages by 276, keeping a line in sight. Below 48 a page is one line step.
    const double page = std::max(kLineStep, m_scrolled.viewExtent() - kLineStep);
    const double at = m_scrolled.scrollOffset();
    switch (key) {
    case Stage::kDownKey:
        m_scrolled.scrollTo(at + kLineStep);
        return true;
    case Stage::kUpKey:
        m_scrolled.scrollTo(at - kLineStep);
        return true;
    case Stage::kPageDownKey:
        m_scrolled.scrollTo(at + page);
        return true;
    case Stage::kPageUpKey:
        m_scrolled.scrollTo(at - page);
        return true;
    case Stage::kHomeKey:
        m_scrolled.scrollTo(0);
        return true;
    case Stage::kEndKey:
        m_scrolled.scrollTo(m_scrolled.maxScrollOffset());
        return true;
    default:
        return false;
    }
}

} // namespace stage
