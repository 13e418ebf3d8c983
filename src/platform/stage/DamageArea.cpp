#include "platform/stage/DamageArea.h"

#include <algorithm>

namespace stage {

void DamageArea::add(const Rect& area) {
    constexpr double kMargin = 2;
    const Rect grown{area.x - kMargin, area.y - kMargin, area.width + 2 * kMargin, area.height + 2 * kMargin};
    if (m_area.isEmpty()) {
        m_area = grown;
        return;
    }
    const double left = std::min(m_area.x, grown.x);
    const double top = std::min(m_area.y, grown.y);
    const double right = std::max(m_area.x + m_area.width, grown.x + grown.width);
    const double bottom = std::max(m_area.y + m_area.height, grown.y + grown.height);
    m_area = {left, top, right - left, bottom - top};
}

Rect DamageArea::take(bool& everything) {
    everything = m_everything;
    const Rect area = m_area;
    m_everything = false;
    m_area = {};
    return area;
}

} // namespace stage
