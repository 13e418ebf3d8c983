#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace demohosts {

// Lets long waits inside request handlers (fault delays, event streams) end at once on shutdown.
class StopSignal {
public:
    // Waits up to durationMs; false when the wait was cut short by stop().
    bool sleepFor(long durationMs) const {
        std::unique_lock lock(m_mutex);
        return !m_cv.wait_for(lock, std::chrono::milliseconds(durationMs), [this] { return m_stopped; });
    }
    void stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_cv.notify_all();
    }
    void reset() {
        std::lock_guard lock(m_mutex);
        m_stopped = false;
    }
    bool stopped() const {
        std::lock_guard lock(m_mutex);
        return m_stopped;
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_cv;
    bool m_stopped = false;
};

} // namespace demohosts
