#include "qt/QtClock.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace qtplatform {

QtClock::QtClock() = default;

QtClock::~QtClock() {
    for (auto& [id, entry] : m_timers) {
        entry.timer->stop();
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
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(!repeating);
    timer->setInterval(std::max(0, intervalMs));
    timer->setTimerType(intervalMs < kPreciseBelowMs ? Qt::PreciseTimer : Qt::CoarseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, &m_context, [this, id] { fire(id); });
    // Started here, it can only fire from the event loop: never inside startTimer().
    timer->start();
    m_timers[id] = Entry{std::move(timer), std::move(onFire), repeating};
    return id;
}

void QtClock::stopTimer(platform::TimerId id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) {
        return;
    }
    Entry entry = std::move(it->second);
    m_timers.erase(it);
    retire(std::move(entry));
}

void QtClock::fire(platform::TimerId id) {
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
    Entry entry = std::move(it->second);
    m_timers.erase(it);
    if (entry.onFire) {
        entry.onFire();
    }
    retire(std::move(entry));
}

void QtClock::retire(Entry entry) {
    entry.timer->stop();
    entry.timer->disconnect();
    entry.timer.release()->deleteLater();
}

} // namespace qtplatform
