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

// The clock that plays clips and runs per-frame ticks. It counts frames only while some clip plays or some
// tick is subscribed, so an idle app costs nothing. Frames are due at whole multiples of the frame interval
// from the moment the count started (frame n at floor(n * 1000 / frameRate) ms), so the rate holds on
// average instead of drifting with the rounding of one interval; a clock that fell behind by more than a
// frame starts counting afresh rather than firing a burst of late frames.
//
// The timer wakes only for a frame that does something: a frame with a tick, or one where a playing clip
// shows something new or runs a set-up. Frames in between, where every playing clip only moves its frame
// number on, are passed over quietly: a clip catches up with them whenever its timeline is read or changed
// (catchUp), so it reads exactly as if it had been woken for each. A loop whose frames are all alike wakes
// nothing at all.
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
    // Brings the playing clips up to the frames that fell due while the timer slept through them.
    void catchUp();
    // What a playing clip will do on its next frames changed (a set-up was added, say): the timer is set
    // again for the first frame that does something.
    void timelineChanged();
    // Stops the timer for good: nothing starts it again. The ticks stay until their handles or the clock go.
    void close();
    // Runs after each frame the timer woke for, once every playing clip has moved on and every tick has run
    // and the timer is set for the next frame: the clips are consistent, and catching up finds nothing.
    void setOnFrameDone(std::function<void()> onFrameDone) { m_onFrameDone = std::move(onFrameDone); }
    // A frame is running: its clips are moving on or its ticks are running.
    bool inFrame() const { return m_inFrame; }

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
    void stopTimer();
    void onTimer();
    void runFrame();
    std::int64_t dueAtMs(std::int64_t frame) const;
    std::int64_t framesDueBy(std::int64_t nowMs) const;
    // The first frame after the current one that does something, or 0 when none ever will.
    std::int64_t nextBusyFrame() const;
    void passQuietFrames(std::int64_t frames);

    platform::Clock& m_clock;
    int m_frameRate;
    std::vector<std::weak_ptr<DisplayObject>> m_playing;
    std::map<std::uint64_t, Subscription> m_ticks;
    std::function<void()> m_onFrameDone;
    std::uint64_t m_nextTickId = 1;
    platform::TimerId m_timer = 0;
    bool m_closed = false;
    bool m_counting = false;
    bool m_inFrame = false;
    std::int64_t m_originMs = 0;
    std::int64_t m_framesSinceOrigin = 0;
    // The frame the timer is set for, or 0 when it is not set.
    std::int64_t m_wakeFrame = 0;
};

} // namespace stage
