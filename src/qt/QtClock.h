#pragma once

#include "platform/Clock.h"

#include <QObject>

#include <map>
#include <memory>

class QTimer;

namespace qtplatform {

// Timers on QTimer and the system clock. Short intervals (the frame clock) use precise timers; second-long
// ticks may be coalesced by the system a little, which saves wake-ups.
class QtClock : public platform::Clock {
public:
    static constexpr int kPreciseBelowMs = 200;

    QtClock();
    ~QtClock() override;

    std::int64_t nowMs() const override;
    std::int64_t monotonicMs() const override;
    platform::TimerId startTimer(int intervalMs, bool repeating, std::function<void()> onFire) override;
    void stopTimer(platform::TimerId id) override;

private:
    struct Entry {
        std::unique_ptr<QTimer> timer;
        std::function<void()> onFire;
        bool repeating = false;
    };
    void fire(platform::TimerId id);
    // Takes a timer out of service; it may be the one whose signal is being delivered, so it goes later.
    void retire(Entry entry);

    QObject m_context;
    std::map<platform::TimerId, Entry> m_timers;
    platform::TimerId m_nextId = 1;
};

} // namespace qtplatform
