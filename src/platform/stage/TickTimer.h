#pragma once

#include "platform/Clock.h"

#include <functional>
#include <memory>

namespace stage {

class Clip;

// A timer of whole ticks (one second by default) with a tick count, owned by a clip: its callback runs only
// while the clip exists and keeps the clip alive for the call; the timer stops when it is destroyed, stopped,
// or has ticked its repeat count.
class TickTimer {
public:
    explicit TickTimer(Clip& owner);
    ~TickTimer();
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    // onTick receives the number of ticks so far (1 on the first). repeatCount 0 ticks until stopped.
    // Starting a running timer restarts it from zero.
    void start(std::function<void(int tickCount)> onTick, int repeatCount = 0, int intervalMs = 1000);
    void stop();
    bool isRunning() const;
    int tickCount() const;

private:
    struct State;
    Clip& m_ownerRef;
    platform::Clock* m_clock = nullptr;
    std::shared_ptr<State> m_state;
};

} // namespace stage
