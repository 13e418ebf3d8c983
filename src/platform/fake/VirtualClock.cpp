/*
 * Simulates time as a map of timers and a current moment. advance() repeatedly picks the earliest
 * due timer, moves time to it, rearms or erases it, runs its callback and then lets
 * fireRideAlongs() serve those that have waited long enough. Callbacks may start and stop timers,
 * so state is updated before each call and looked up afresh after it.
 */
#include "platform/fake/VirtualClock.h"

#include <algorithm>
#include <vector>

namespace fake {

VirtualClock::VirtualClock(std::int64_t startEpochMs) : m_nowMs(startEpochMs), m_startMs(startEpochMs) {}

platform::TimerId VirtualClock::startTimer(int intervalMs, bool repeating, std::function<void()> onFire) {
    // Ids start at 1, which leaves 0 free to mean no timer.
    const platform::TimerId id = m_nextId++;
    const int interval = std::max(0, intervalMs);
    m_timers[id] = Timer{m_nowMs + interval, interval, repeating, m_nextOrder++, std::move(onFire)};
    return id;
}

platform::TimerId VirtualClock::startRideAlongTimer(int earliestMs, int latestMs,
                                                    std::function<void()> onFire) {
    // At least 1, because std::clamp below needs an upper bound no smaller than its lower one.
    const platform::TimerId id = startTimer(std::max(1, latestMs), true, std::move(onFire));
    Timer& timer = m_timers[id];
    timer.ridesAlong = true;
    timer.earliestMs =
        std::clamp(earliestMs, 1, timer.intervalMs); // 0 would fire it twice in its own wake-up
    timer.lastFiredMs = m_nowMs;
    return id;
}

void VirtualClock::fireRideAlongs() {
    std::vector<platform::TimerId> due;
    for (const auto& [id, timer] : m_timers) {
        if (timer.ridesAlong && m_nowMs - timer.lastFiredMs >= timer.earliestMs) {
            due.push_back(id);
        }
    }
    for (platform::TimerId id : due) {
        auto it = m_timers.find(id); // an earlier callback may have stopped it
        if (it == m_timers.end()) {
            continue;
        }
        it->second.lastFiredMs = m_nowMs;
        // Counts the full wait anew: with earliest 1000 and latest 5000, a ride at 1200 moves the
        // due time to 6200.
        it->second.dueMs = m_nowMs + it->second.intervalMs;
        it->second.order = m_nextOrder++;
        auto onFire = it->second.onFire;
        onFire();
    }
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
        // A copy, since the erase below, or a callback stopping its own timer, would destroy the
        // function while it runs.
        auto onFire = next->second.onFire;
        next->second.lastFiredMs = m_nowMs;
        if (next->second.repeating) {
            // A repeating timer of interval 0 would never let time move: treat it as one millisecond.
            next->second.dueMs += std::max(1, next->second.intervalMs);
            // A fresh order puts it behind timers already waiting for the same moment.
            next->second.order = m_nextOrder++;
        } else {
            m_timers.erase(next);
        }
        ++m_firings;
        onFire();
        fireRideAlongs();
    }
    m_nowMs = target;
}

} // namespace fake
