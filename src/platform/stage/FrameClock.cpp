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
    if (m_timer) {
        m_clock.stopTimer(m_timer);
        m_timer = 0;
    }
}

FrameTick FrameClock::subscribe(std::function<void(const FrameTime&)> tick) {
    const std::uint64_t id = m_nextTickId++;
    m_ticks[id] = Subscription{std::move(tick), monotonicMs()};
    updateTimer();
    return FrameTick(this, id);
}

void FrameClock::unsubscribe(std::uint64_t id) {
    m_ticks.erase(id);
    updateTimer();
}

void FrameClock::setPlaying(Clip& clip, bool playing) {
    auto same = [&clip](const std::weak_ptr<DisplayObject>& weak) {
        auto locked = weak.lock();
        return !locked || locked.get() == &clip;
    };
    std::erase_if(m_playing, same);
    if (playing) {
        m_playing.push_back(clip.weak_from_this());
    }
    updateTimer();
}

void FrameClock::updateTimer() {
    const bool needed = !m_closed && (!m_playing.empty() || !m_ticks.empty());
    if (needed && !m_timer) {
        m_originMs = monotonicMs();
        m_framesSinceOrigin = 0;
        scheduleNextFrame();
    } else if (!needed && m_timer) {
        m_clock.stopTimer(m_timer);
        m_timer = 0;
    }
}

void FrameClock::scheduleNextFrame() {
    const std::int64_t now = monotonicMs();
    auto dueAt = [this](std::int64_t frame) { return m_originMs + frame * 1000 / m_frameRate; };
    if (now > dueAt(m_framesSinceOrigin + 1)) {
        // Fell behind (a long handler, a suspended process): count afresh from now.
        m_originMs = now;
        m_framesSinceOrigin = 0;
    }
    const auto delay = static_cast<int>(std::max<std::int64_t>(0, dueAt(m_framesSinceOrigin + 1) - now));
    m_timer = m_clock.startTimer(delay, false, [this] { onTimer(); });
}

void FrameClock::onTimer() {
    // The timer that fired is spent; a tick that stops or restarts the clock replaces this id.
    const platform::TimerId fired = m_timer;
    ++m_framesSinceOrigin;
    auto playing = m_playing;
    for (auto& weak : playing) {
        if (auto object = weak.lock()) {
            static_cast<Clip*>(object.get())->advanceWhilePlaying();
        }
    }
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
            auto tick = it->second.tick;
            tick(time);
        }
    }
    std::erase_if(m_playing, [](const auto& weak) { return weak.expired(); });
    if (m_timer != fired) {
        return;
    }
    m_timer = 0;
    if (!m_playing.empty() || !m_ticks.empty()) {
        scheduleNextFrame();
    }
}

} // namespace stage
