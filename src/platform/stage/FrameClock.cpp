/*
 * Turns monotonic time into whole frame numbers and moves playing clips and subscribed ticks on by
 * them. A change to what plays or ticks first catches up, then lets updateTimer choose the next
 * wake through nextBusyFrame and scheduleNextFrame. When the timer fires, runFrame passes the
 * frames slept through, advances the clips, runs the ticks and sets the next wake. These paths
 * share m_framesSinceOrigin, the last frame accounted for, while m_inFrame holds back catching up
 * and rescheduling until the running frame ends.
 */
#include "platform/stage/FrameClock.h"

#include "platform/stage/Clip.h"

#include <algorithm>

namespace stage {

FrameClock::FrameClock(platform::Clock& clock, int frameRate)
    : m_clock(clock), m_frameRate(std::max(1, frameRate)) {}

FrameClock::~FrameClock() {
    close();
    m_ticks.clear();
}

void FrameClock::close() {
    m_closed = true;
    m_counting = false;
    stopTimer();
}

FrameTick FrameClock::subscribe(std::function<void(const FrameTime&)> tick) {
    catchUp();
    const std::uint64_t id = m_nextTickId++;
    m_ticks[id] = Subscription{std::move(tick), monotonicMs()};
    updateTimer();
    return FrameTick(this, id);
}

void FrameClock::unsubscribe(std::uint64_t id) {
    catchUp();
    m_ticks.erase(id);
    updateTimer();
}

void FrameClock::setPlaying(Clip& clip, bool playing) {
    // Catching up before the list changes gives the frames already due to the clips that played
    // through them, and none to a clip that starts now.
    catchUp();
    auto same = [&clip](const std::weak_ptr<DisplayObject>& weak) {
        auto locked = weak.lock();
        return !locked || locked.get() == &clip;
    };
    // Removing the clip before adding it keeps it in the list at most once, so it cannot advance
    // twice in a frame.
    std::erase_if(m_playing, same);
    if (playing) {
        m_playing.push_back(clip.weak_from_this());
    }
    updateTimer();
}

void FrameClock::timelineChanged() {
    if (m_counting && !m_inFrame) {
        scheduleNextFrame();
    }
}

void FrameClock::catchUp() {
    if (!m_counting || m_inFrame) {
        return;
    }
    std::int64_t reached = framesDueBy(monotonicMs());
    if (m_wakeFrame != 0) {
        reached = std::min(reached, m_wakeFrame - 1); // the busy frame itself is the timer's
    }
    if (reached > m_framesSinceOrigin) {
        passQuietFrames(reached - m_framesSinceOrigin);
        m_framesSinceOrigin = reached;
    }
}

void FrameClock::updateTimer() {
    const bool needed = !m_closed && (!m_playing.empty() || !m_ticks.empty());
    if (!needed) {
        m_counting = false;
        stopTimer();
        return;
    }
    if (!m_counting) {
        m_counting = true;
        m_originMs = monotonicMs();
        m_framesSinceOrigin = 0;
    }
    if (!m_inFrame) {
        scheduleNextFrame();
    }
}

std::int64_t FrameClock::dueAtMs(std::int64_t frame) const {
    return m_originMs + frame * 1000 / m_frameRate;
}

std::int64_t FrameClock::framesDueBy(std::int64_t nowMs) const {
    // The last frame n with floor(n * 1000 / rate) <= nowMs - origin.
    const std::int64_t since = nowMs - m_originMs;
    // At 24 frames a second frame 1 is due at 41 ms: since = 40 gives 983 / 1000 = 0, and since =
    // 41 gives 1007 / 1000 = 1.
    return since < 0 ? 0 : ((since + 1) * m_frameRate - 1) / 1000;
}

std::int64_t FrameClock::nextBusyFrame() const {
    if (!m_ticks.empty()) {
        return m_framesSinceOrigin + 1;
    }
    int soonest = -1;
    for (const auto& weak : m_playing) {
        if (auto object = weak.lock()) {
            const int quiet = static_cast<const Clip*>(object.get())->quietFramesAhead();
            if (quiet != Clip::kQuietForever && (soonest < 0 || quiet < soonest)) {
                soonest = quiet;
            }
        }
    }
    // With 10 frames counted and a clip quiet for 3 more, frames 11 to 13 are passed over and the
    // wake is frame 14.
    return soonest < 0 ? 0 : m_framesSinceOrigin + soonest + 1;
}

void FrameClock::scheduleNextFrame() {
    const std::int64_t wake = nextBusyFrame();
    if (m_timer && wake == m_wakeFrame) {
        return; // already set for it; starting it again would move it behind timers due at the same time
    }
    stopTimer();
    if (wake == 0) {
        return; // every playing clip loops through frames alike: nothing to wake for
    }
    m_wakeFrame = wake;
    const auto delay = static_cast<int>(std::max<std::int64_t>(0, dueAtMs(wake) - monotonicMs()));
    m_timer = m_clock.startTimer(delay, false, [this] { onTimer(); });
}

void FrameClock::stopTimer() {
    if (m_timer) {
        m_clock.stopTimer(m_timer);
        m_timer = 0;
    }
    m_wakeFrame = 0;
}

void FrameClock::passQuietFrames(std::int64_t frames) {
    for (auto& weak : m_playing) {
        if (auto object = weak.lock()) {
            static_cast<Clip*>(object.get())->passQuietFrames(frames);
        }
    }
}

void FrameClock::onTimer() {
    runFrame();
    if (m_onFrameDone) {
        auto onFrameDone = m_onFrameDone; // it may set another
        onFrameDone();
    }
}

void FrameClock::runFrame() {
    // The timer that fired is spent.
    m_timer = 0;
    const std::int64_t frame = m_wakeFrame;
    m_wakeFrame = 0;
    // The wake frame itself is left out, as advanceWhilePlaying plays it: from frame 10 to a wake
    // at 14, three quiet frames pass.
    passQuietFrames(frame - 1 - m_framesSinceOrigin);
    m_framesSinceOrigin = frame;
    m_inFrame = true;
    // A copy, because a clip that moves on may call setPlaying and change m_playing during the
    // loop.
    auto playing = m_playing;
    for (auto& weak : playing) {
        if (auto object = weak.lock()) {
            static_cast<Clip*>(object.get())->advanceWhilePlaying();
        }
    }
    // Ticks may subscribe or unsubscribe others: looking each id up again skips those gone, and
    // new ones wait for the next frame.
    std::vector<std::uint64_t> ids;
    for (const auto& entry : m_ticks) {
        ids.push_back(entry.first);
    }
    const std::int64_t now = monotonicMs();
    for (auto id : ids) {
        auto it = m_ticks.find(id);
        if (it != m_ticks.end()) {
            const FrameTime time{now, now - it->second.lastMs};
            it->second.lastMs = now;
            // Copied, since the tick may drop its own handle and so erase the stored function
            // while it runs.
            auto tick = it->second.tick;
            tick(time);
        }
    }
    m_inFrame = false;
    std::erase_if(m_playing, [](const auto& weak) { return weak.expired(); });
    if (!m_counting) {
        return; // closed, or nothing plays any more
    }
    // At 25 frames a second, frame 10 ending at 441 ms has missed frame 11 at 440, so the next one
    // falls due at 481.
    if (const std::int64_t after = monotonicMs(); after > dueAtMs(m_framesSinceOrigin + 1)) {
        // Fell behind (a long handler, a suspended process): count afresh from now.
        m_originMs = after;
        m_framesSinceOrigin = 0;
    }
    scheduleNextFrame();
}

} // namespace stage
