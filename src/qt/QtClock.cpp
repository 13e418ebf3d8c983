#include "qt/QtClock.h"

#include <QDateTime>
#include <QTimerEvent>

#include <algorithm>
#include <chrono>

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
    for (auto& [id, entry] : m_timers) {
        m_dispatcher->killTimer(entry.qtTimer);
    }
}

std::int64_t QtClock::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

std::int64_t QtClock::monotonicMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

platform::TimerId QtClock::startTimer(int intervalMs, bool repeating, std::function<void()> onFire) {
    const platform::TimerId id = m_nextId++;
    // Started here, it can only fire from the event loop: never inside startTimer().
    const int qtTimer = m_dispatcher->startTimer(
        std::max(0, intervalMs), intervalMs < kPreciseBelowMs ? Qt::PreciseTimer : Qt::CoarseTimer);
    if (qtTimer == 0) {
        return 0;
    }
    m_timers[id] = Entry{qtTimer, std::move(onFire), repeating};
    m_byQtTimer[qtTimer] = id;
    return id;
}

void QtClock::stopTimer(platform::TimerId id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) {
        return;
    }
    m_dispatcher->killTimer(it->second.qtTimer);
    m_byQtTimer.erase(it->second.qtTimer);
    m_timers.erase(it);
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
