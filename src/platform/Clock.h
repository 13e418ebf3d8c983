#pragma once

#include <cstdint>
#include <functional>

namespace platform {

using TimerId = std::uint64_t;

// Time and timers of the event thread.
//
// Contract:
// - Every call is made on the event thread, and every timer callback runs there, never inside startTimer().
// - A repeating timer fires every intervalMs until stopped; a single-shot timer fires once and is then gone.
// - stopTimer() on a timer that already ended, or on id 0, does nothing. A callback may stop its own timer or
//   start and stop others.
// - Timers due at the same moment fire in the order they were started.
// - A ride-along timer costs no wake-up of its own while the thread is woken often enough anyway: it fires
//   at the first moment the thread is awake (after whatever woke it) once earliestMs have passed since it
//   last fired, and by itself latestMs after it last fired when nothing woke the thread in between.
class Clock {
public:
    virtual ~Clock() = default;

    // Wall-clock time in whole milliseconds since the Unix epoch.
    virtual std::int64_t nowMs() const = 0;
    // Milliseconds from an arbitrary origin that never go back, whatever the wall clock does: for measuring
    // intervals (animations, velocities), never for dates.
    virtual std::int64_t monotonicMs() const = 0;

    virtual TimerId startTimer(int intervalMs, bool repeating, std::function<void()> onFire) = 0;
    // Repeats until stopped with stopTimer(). earliestMs is held to at most latestMs.
    virtual TimerId startRideAlongTimer(int earliestMs, int latestMs, std::function<void()> onFire) = 0;
    virtual void stopTimer(TimerId id) = 0;
};

} // namespace platform
