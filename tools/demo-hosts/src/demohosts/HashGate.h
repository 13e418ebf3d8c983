#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace demohosts {

// Lets at most `limit` password hashes run at once; the others wait their turn. Each Argon2id hash
// takes 64 MiB, so without a gate fifty logins at once take over 3 GiB.
class HashGate {
public:
    explicit HashGate(std::size_t limit) : m_limit(limit) {}

    template <typename Work> auto run(Work&& work) {
        enter();
        struct Leave {
            HashGate& gate;
            ~Leave() { gate.leave(); }
        } leave{*this};
        return work();
    }

    // The most hashes that ran at once so far.
    std::size_t peak() const {
        std::lock_guard lock(m_mutex);
        return m_peak;
    }

private:
    void enter() {
        std::unique_lock lock(m_mutex);
        m_free.wait(lock, [this] { return m_running < m_limit; });
        ++m_running;
        if (m_running > m_peak)
            m_peak = m_running;
    }
    void leave() {
        {
            std::lock_guard lock(m_mutex);
            --m_running;
        }
        m_free.notify_one();
    }

    const std::size_t m_limit;
    mutable std::mutex m_mutex;
    std::condition_variable m_free;
    std::size_t m_running = 0;
    std::size_t m_peak = 0;
};

} // namespace demohosts
