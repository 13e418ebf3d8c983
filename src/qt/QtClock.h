#pragma once

#include "platform/Clock.h"

#include <QObject>

#include <map>
#include <memory>

class QTimerEvent;

namespace qtplatform {

// Timers on the event loop's own timers (QObject::startTimer) and the system clock. Short intervals (the
// frame clock) use precise timers; second-long ticks may be coalesced by the system a little, which saves
// wake-ups. A timer is a registration with the event dispatcher, not an object of its own: the frame clock
// starts one every frame. Ride-along timers look on the event loop's aboutToBlock, which comes whenever the
// thread has done what woke it and is about to wait.
class QtClock : public platform::Clock {
public:
    static constexpr int kPreciseBelowMs = 200;

    QtClock();
    ~QtClock() override;

    std::int64_t nowMs() const override;
    std::int64_t monotonicMs() const override;
    platform::TimerId startTimer(int intervalMs, bool repeating, std::function<void()> onFire) override;
    platform::TimerId startRideAlongTimer(int earliestMs, int latestMs,
                                          std::function<void()> onFire) override;
    void stopTimer(platform::TimerId id) override;

private:
    class Dispatcher;
    struct Entry {
        int qtTimer = 0;
        std::function<void()> onFire;
        bool repeating = false;
        bool ridesAlong = false;
        int earliestMs = 0;
        int latestMs = 0;
        std::int64_t lastFiredMs = 0;
    };
    static int startQtTimer(QObject& receiver, int intervalMs);
    void fire(int qtTimer);
    void fireRideAlongs();
    void watchWakeUps();

    std::unique_ptr<Dispatcher> m_dispatcher;
    std::map<platform::TimerId, Entry> m_timers;
    std::map<int, platform::TimerId> m_byQtTimer;
    platform::TimerId m_nextId = 1;
    int m_rideAlongs = 0;
    QMetaObject::Connection m_wakeUps;
};

} // namespace qtplatform
