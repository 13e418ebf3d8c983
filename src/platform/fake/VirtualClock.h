#pragma once

#include "platform/Clock.h"

#include <cstdint>
#include <functional>
#include <map>

namespace fake {

// A clock that moves only when the test says so. Timers fire in order of due time (then of starting), each
// with the clock set to its due time, so five seconds of countdown take microseconds. Each firing of an
// ordinary timer is a wake-up of the thread: after it, the ride-along timers that have waited long enough
// fire too, and count no wake-up of their own.
class VirtualClock : public platform::Clock {
public:
    explicit VirtualClock(std::int64_t startEpochMs = 1'766'000'000'000);

    std::int64_t nowMs() const override { return m_nowMs; }
    // Moves with the virtual time, from 0 at construction.
    std::int64_t monotonicMs() const override { return m_nowMs - m_startMs; }
    platform::TimerId startTimer(int intervalMs, bool repeating, std::function<void()> onFire) override;
    platform::TimerId startRideAlongTimer(int earliestMs, int latestMs,
                                          std::function<void()> onFire) override;
    void stopTimer(platform::TimerId id) override;

    // Moves time on by ms, firing every timer that falls due on the way (timers started meanwhile too).
    void advance(std::int64_t ms);
    // Fires timers due now, without moving time (a zero-delay timer, say).
    void runDue() { advance(0); }
    std::size_t activeTimers() const { return m_timers.size(); }
    // How many times a timer has fired: how often the app would have woken.
    std::uint64_t firings() const { return m_firings; }

private:
    struct Timer {
        std::int64_t dueMs = 0;
        int intervalMs = 0;
        bool repeating = false;
        std::uint64_t order = 0;
        std::function<void()> onFire;
        // A ride-along timer is due by itself intervalMs after it last fired, and rides along from
        // earliestMs.
        bool ridesAlong = false;
        int earliestMs = 0;
        std::int64_t lastFiredMs = 0;
    };
    void fireRideAlongs();

    std::int64_t m_nowMs;
    std::int64_t m_startMs;
    platform::TimerId m_nextId = 1;
    std::uint64_t m_nextOrder = 1;
    std::uint64_t m_firings = 0;
    std::map<platform::TimerId, Timer> m_timers;
};

} // namespace fake
