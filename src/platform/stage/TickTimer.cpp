/*
 * Runs a repeating clock timer and reports a growing tick count to a callback, until stopped or
 * the repeat count is reached. Each start makes a fresh State that the timer's closure holds only
 * weakly, so a tick left over from an earlier run finds no state, or one no longer running, and
 * does nothing.
 */
#include "platform/stage/TickTimer.h"

#include "platform/stage/Clip.h"

namespace stage {

struct TickTimer::State {
    platform::TimerId id = 0;
    int ticks = 0;
    int repeatCount = 0;
    bool running = false;
    std::function<void(int)> onTick;
};

TickTimer::TickTimer(Clip& owner) : m_ownerRef(owner), m_state(std::make_shared<State>()) {}

TickTimer::~TickTimer() {
    stop();
}

void TickTimer::start(std::function<void(int tickCount)> onTick, int repeatCount, int intervalMs) {
    stop();
    // The owner is a member's host: only by now is it held by a shared pointer and placed on a stage.
    const CallbackScope whileOwnerLives = m_ownerRef.whileAlive();
    m_clock = &m_ownerRef.platform().clock;
    m_state = std::make_shared<State>();
    m_state->ticks = 0;
    m_state->repeatCount = repeatCount;
    m_state->running = true;
    m_state->onTick = std::move(onTick);
    std::weak_ptr<State> weakState = m_state;
    platform::Clock* clock = m_clock;
    m_state->id = clock->startTimer(intervalMs, true, whileOwnerLives.wrap([weakState, clock] {
        auto state = weakState.lock();
        if (!state || !state->running) {
            return;
        }
        ++state->ticks;
        // With a repeat count of 3, the third tick clears running before the callback, so
        // isRunning() is already false inside it. A count of 0 or less never ends the run here.
        if (state->repeatCount > 0 && state->ticks >= state->repeatCount) {
            state->running = false;
            clock->stopTimer(state->id);
        }
        auto onTickNow = state->onTick; // the callback may restart the timer
        onTickNow(state->ticks);
    }));
}

void TickTimer::stop() {
    if (m_state && m_state->running && m_clock) {
        m_clock->stopTimer(m_state->id);
    }
    if (m_state) {
        m_state->running = false;
    }
}

bool TickTimer::isRunning() const {
    return m_state && m_state->running;
}

int TickTimer::tickCount() const {
    return m_state ? m_state->ticks : 0;
}

} // namespace stage
