/*
 * Turns Qt timer events into callbacks of timers that callers know by their own ids. A start
 * registers a Qt timer on one private QObject and files it in two maps, id to entry and Qt timer
 * to id; the event comes back with the Qt number, and fire() walks from there to the entry.
 * Ride-along timers use the same maps but can also run when the event loop is about to wait, which
 * pushes their own wake-up back. The two maps must change together, since fire() drops an event it
 * cannot follow through both.
 */
#include "qt/QtClock.h"

#include <QAbstractEventDispatcher>
#include <QDateTime>
#include <QTimerEvent>

#include <algorithm>
#include <chrono>
#include <vector>

namespace qtplatform {

// Receives the event loop's timer events for the clock.
class QtClock::Dispatcher : public QObject {
public:
    explicit Dispatcher(QtClock& clock) : m_clock(clock) {}

protected:
    void timerEvent(QTimerEvent* event) override { m_clock.fire(event->timerId()); }

private:
    QtClock& m_clock;
};

QtClock::QtClock() : m_dispatcher(std::make_unique<Dispatcher>(*this)) {}

QtClock::~QtClock() {
    QObject::disconnect(m_wakeUps);
    for (auto& [id, entry] : m_timers) {
        m_dispatcher->killTimer(entry.qtTimer);
    }
}

std::int64_t QtClock::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

std::int64_t QtClock::monotonicMs() const {
    using namespace std::chrono;
    // Counts from an arbitrary start, so only differences mean anything; unlike nowMs() it does
    // not jump when the system time is set.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Gives 0 when Qt could not register a timer. An interval of 16 gets a precise timer, 200 a coarse
// one, and a negative one counts as 0.
int QtClock::startQtTimer(QObject& receiver, int intervalMs) {
    // Started here, it can only fire from the event loop: never inside startTimer().
    return receiver.startTimer(std::max(0, intervalMs),
                               intervalMs < kPreciseBelowMs ? Qt::PreciseTimer : Qt::CoarseTimer);
}

platform::TimerId QtClock::startTimer(int intervalMs, bool repeating, std::function<void()> onFire) {
    // The id is used up even when the registration fails, so a late stop with an old id does not
    // hit a newer timer.
    const platform::TimerId id = m_nextId++;
    const int qtTimer = startQtTimer(*m_dispatcher, intervalMs);
    if (qtTimer == 0) {
        return 0;
    }
    m_timers[id] = Entry{qtTimer, std::move(onFire), repeating};
    m_byQtTimer[qtTimer] = id;
    return id;
}

platform::TimerId QtClock::startRideAlongTimer(int earliestMs, int latestMs, std::function<void()> onFire) {
    const int latest = std::max(1, latestMs);
    const platform::TimerId id = startTimer(latest, true, std::move(onFire));
    if (id == 0) {
        return 0;
    }
    Entry& entry = m_timers[id];
    entry.ridesAlong = true;
    // Kept within 1 to latest: earliestMs 5000 with latestMs 3000 gives 3000 for both.
    entry.earliestMs = std::clamp(earliestMs, 1, latest);
    entry.latestMs = latest;
    // The start counts as a firing, so the first ride also waits earliestMs.
    entry.lastFiredMs = monotonicMs();
    ++m_rideAlongs;
    watchWakeUps();
    return id;
}

void QtClock::watchWakeUps() {
    auto* dispatcher = QAbstractEventDispatcher::instance();
    // One connection serves all ride-along timers. With no event dispatcher yet, they fire at
    // latestMs alone until a later start finds one.
    if (m_wakeUps || !dispatcher) {
        return;
    }
    m_wakeUps = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_dispatcher.get(),
                                 [this] { fireRideAlongs(); });
}

void QtClock::stopTimer(platform::TimerId id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) {
        return;
    }
    m_dispatcher->killTimer(it->second.qtTimer);
    m_byQtTimer.erase(it->second.qtTimer);
    // The count goes down only for a ride-along timer; the last one takes the connection with it.
    if (it->second.ridesAlong && --m_rideAlongs == 0) {
        QObject::disconnect(m_wakeUps);
        m_wakeUps = {};
    }
    m_timers.erase(it);
}

void QtClock::fireRideAlongs() {
    const std::int64_t now = monotonicMs();
    // Ids are collected first, because a callback may start or stop timers and so change the map
    // under the loop.
    std::vector<platform::TimerId> due;
    for (const auto& [id, entry] : m_timers) {
        // With earliestMs 1000 and a last firing at 10000, a wake-up at 10900 passes it by and one
        // at 11000 takes it.
        if (entry.ridesAlong && now - entry.lastFiredMs >= entry.earliestMs) {
            due.push_back(id);
        }
    }
    for (platform::TimerId id : due) {
        auto it = m_timers.find(id); // an earlier callback may have stopped it
        if (it == m_timers.end()) {
            continue;
        }
        Entry& entry = it->second;
        // Its own wake-up moves to latestMs from now.
        m_dispatcher->killTimer(entry.qtTimer);
        m_byQtTimer.erase(entry.qtTimer);
        entry.qtTimer = startQtTimer(*m_dispatcher, entry.latestMs);
        if (entry.qtTimer != 0) {
            m_byQtTimer[entry.qtTimer] = id;
        }
        // Stamped and copied before the call, as the callback may stop this timer and so destroy
        // the entry.
        entry.lastFiredMs = now;
        auto onFire = entry.onFire;
        onFire();
    }
}

void QtClock::fire(int qtTimer) {
    auto found = m_byQtTimer.find(qtTimer);
    if (found == m_byQtTimer.end()) {
        return;
    }
    const platform::TimerId id = found->second;
    auto it = m_timers.find(id);
    if (it == m_timers.end()) {
        return;
    }
    if (it->second.ridesAlong) {
        // The timer came due without a ride; the next ride is measured from here.
        it->second.lastFiredMs = monotonicMs();
    }
    if (it->second.repeating) {
        // A copy: the callback may stop this timer, which destroys the stored function.
        auto onFire = it->second.onFire;
        onFire();
        return;
    }
    // A single shot is out of service before its callback runs, which may start the next one.
    auto onFire = std::move(it->second.onFire);
    stopTimer(id);
    if (onFire) {
        onFire();
    }
}

} // namespace qtplatform
