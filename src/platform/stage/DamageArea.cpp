/*
 * Gathers changed rectangles until they are taken. Each added area is widened and then absorbs
 * those it meets; if more than kMaxAreas remain, the pair with the smallest joint rectangle is
 * merged and goes through the same insertion, so no two held rectangles meet.
 */
#include "platform/stage/DamageArea.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace stage {

namespace {

// Touching counts: once rounded out to pixels the two would be drawn over each other.
bool meet(const Rect& a, const Rect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

} // namespace

void DamageArea::add(const Rect& area) {
    constexpr double kMargin = 2;
    // A 10 by 10 area at (5, 5) becomes 14 by 14 at (3, 3).
    insert({area.x - kMargin, area.y - kMargin, area.width + 2 * kMargin, area.height + 2 * kMargin});
}

void DamageArea::insert(Rect grown) {
    // A joined rectangle may now meet others: take them in until none does.
    for (auto it = m_areas.begin(); it != m_areas.end();) {
        if (meet(*it, grown)) {
            grown = unite(*it, grown);
            m_areas.erase(it);
            // Starting over is needed because erase() invalidates the iterator and the grown
            // rectangle may now meet ones already passed. Each restart has one rectangle fewer, so
            // the loop ends.
            it = m_areas.begin();
        } else {
            ++it;
        }
    }
    m_areas.push_back(grown);
    if (m_areas.size() > kMaxAreas) {
        joinClosest();
    }
}

void DamageArea::joinClosest() {
    std::size_t first = 0;
    std::size_t second = 1;
    double smallest = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < m_areas.size(); ++i) {
        for (std::size_t j = i + 1; j < m_areas.size(); ++j) {
            const Rect joined = unite(m_areas[i], m_areas[j]);
            if (const double size = joined.width * joined.height; size < smallest) {
                smallest = size;
                first = i;
                second = j;
            }
        }
    }
    const Rect joined = unite(m_areas[first], m_areas[second]);
    // The higher index goes first, as erasing the lower one would shift it.
    m_areas.erase(m_areas.begin() + static_cast<std::ptrdiff_t>(second));
    m_areas.erase(m_areas.begin() + static_cast<std::ptrdiff_t>(first));
    // Five rectangles less two, plus this one, make at most four, so insert() does not come back
    // here.
    insert(joined);
}

Rect DamageArea::take(bool& everything) {
    Rect whole;
    for (const Rect& area : takeAreas(everything)) {
        whole = whole.isEmpty() ? area : unite(whole, area);
    }
    return whole;
}

std::vector<Rect> DamageArea::takeAreas(bool& everything) {
    everything = m_everything;
    m_everything = false;
    return std::exchange(m_areas, {});
}

} // namespace stage
