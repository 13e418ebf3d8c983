#pragma once

#include "platform/Clock.h"
#include "platform/stage/FrameTick.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace stage {

class Clip;
class DisplayObject;

// The clock that plays clips and runs per-frame ticks. Its timer runs only while some clip plays or some
// tick is subscribed, so an idle app costs nothing. Frames are due at whole multiples of the frame interval
// from the moment the timer started (frame n at floor(n * 1000 / frameRate) ms), so the rate holds on
// average instead of drifting with the rounding of one interval; a clock that fell behind by more than a
// frame starts counting afresh rather than firing a burst of late frames.
class FrameClock {
public:
    // A frame rate below 1 is taken as 1.
    FrameClock(platform::Clock& clock, int frameRate);
    ~FrameClock();
    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    // Calls tick on every frame until the returned handle goes.
    [[nodiscard]] FrameTick subscribe(std::function<void(const FrameTime&)> tick);
    // A playing clip moves on one frame on every frame of the clock.
    void setPlaying(Clip& clip, bool playing);
    // Stops the timer for good: nothing starts it again. The ticks stay until their handles or the clock go.
    void close();

    std::int64_t monotonicMs() const { return m_clock.monotonicMs(); }
    double frameIntervalMs() const { return 1000.0 / m_frameRate; }

private:
    friend class FrameTick;

    struct Subscription {
        std::function<void(const FrameTime&)> tick;
        std::int64_t lastMs = 0;
    };

    void unsubscribe(std::uint64_t id);
    void updateTimer();
    void scheduleNextFrame();
    void onTimer();

    platform::Clock& m_clock;
    int m_frameRate;
    std::vector<std::weak_ptr<DisplayObject>> m_playing;
    std::map<std::uint64_t, Subscription> m_ticks;
    std::uint64_t m_nextTickId = 1;
    platform::TimerId m_timer = 0;
    bool m_closed = false;
    std::int64_t m_originMs = 0;
    std::int64_t m_framesSinceOrigin = 0;
};

} // namespace stage
