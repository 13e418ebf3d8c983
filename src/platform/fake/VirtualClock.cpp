#include "platform/fake/VirtualClock.h"

#include <algorithm>

namespace fake {

VirtualClock::VirtualClock(std::int64_t startEpochMs) : m_nowMs(startEpochMs), m_startMs(startEpochMs) {}

platform::TimerId VirtualClock::startTimer(int intervalMs, bool repeating, std::function<void()> onFire) {
    const platform::TimerId id = m_nextId++;
    const int interval = std::max(0, intervalMs);
    m_timers[id] = Timer{m_nowMs + interval, interval, repeating, m_nextOrder++, std::move(onFire)};
    return id;
}

void VirtualClock::stopTimer(platform::TimerId id) {
    m_timers.erase(id);
}

void VirtualClock::advance(std::int64_t ms) {
    const std::int64_t target = m_nowMs + std::max<std::int64_t>(0, ms);
    for (;;) {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.dueMs > target) {
                continue;
            }
            if (next == m_timers.end() || it->second.dueMs < next->second.dueMs ||
                (it->second.dueMs == next->second.dueMs && it->second.order < next->second.order)) {
                next = it;
            }
        }
        if (next == m_timers.end()) {
            break;
        }
        m_nowMs = std::max(m_nowMs, next->second.dueMs);
        auto onFire = next->second.onFire;
        if (next->second.repeating) {
            // A repeating timer of interval 0 would never let time move: treat it as one millisecond.
            next->second.dueMs += std::max(1, next->second.intervalMs);
            next->second.order = m_nextOrder++;
        } else {
            m_timers.erase(next);
        }
        ++m_firings;
        onFire();
    }
    m_nowMs = target;
}

} // namespace fake
