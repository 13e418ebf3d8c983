/*
 * Passes notifications from senders to the event streams of registered devices. Senders append to
 * a token's bounded queue and then signal; a stream takes from the front or sleeps until something
 * comes, time runs out or the hub stops. One mutex guards queues and stream counts alike, and one
 * condition variable serves all tokens.
 */
#include "demohosts/PushHub.h"

#include <sodium.h>

#include <chrono>

namespace demohosts {

std::string PushHub::registerDevice(const std::string& sender) {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    // Two hex digits per byte and the closing zero: 16 bytes need 33 characters.
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    std::string token = "dp-" + sender.substr(0, 4) + "-" + hex;
    std::lock_guard lock(m_mutex);
    m_queues[token];
    return token;
}

void PushHub::restore(const std::string& token) {
    std::lock_guard lock(m_mutex);
    // The lookup creates an empty queue if there is none and leaves an existing one untouched.
    m_queues[token];
}

bool PushHub::knows(const std::string& token) const {
    std::lock_guard lock(m_mutex);
    return m_queues.count(token) != 0;
}

std::vector<std::string> PushHub::tokens() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& entry : m_queues)
        out.push_back(entry.first);
    return out;
}

bool PushHub::send(const std::string& token, const PushNotification& notification) {
    {
        std::lock_guard lock(m_mutex);
        auto it = m_queues.find(token);
        if (it == m_queues.end())
            return false;
        // A full queue loses its oldest entry, so a device that is away finds the latest 100.
        if (it->second.size() >= kQueueLimit)
            it->second.pop_front();
        it->second.push_back(notification);
    }
    // Waiters of all tokens share the condition, so waking just one might reach the wrong stream.
    m_cv.notify_all();
    return true;
}

std::size_t PushHub::sendAll(const PushNotification& notification) {
    std::size_t count = 0;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [token, queue] : m_queues) {
            if (queue.size() >= kQueueLimit)
                queue.pop_front();
            queue.push_back(notification);
            ++count;
        }
    }
    m_cv.notify_all();
    return count;
}

std::optional<PushNotification> PushHub::next(const std::string& token, long waitMs) {
    std::unique_lock lock(m_mutex);
    // Fixed once, so that wake-ups meant for other tokens do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (m_stop.stopped())
            return std::nullopt;
        auto it = m_queues.find(token);
        if (it == m_queues.end())
            return std::nullopt;
        if (!it->second.empty()) {
            PushNotification n = std::move(it->second.front());
            it->second.pop_front();
            return n;
        }
        if (m_cv.wait_until(lock, deadline) == std::cv_status::timeout)
            return std::nullopt;
    }
}

std::unique_ptr<PushHub::StreamSlot> PushHub::openStream(const std::string& token) {
    std::lock_guard lock(m_mutex);
    std::size_t& open = m_openStreams[token];
    if (open >= kStreamsPerToken || m_openStreamsInAll >= kStreamsInAll) {
        // The lookup above may have just created this entry; a refusal must not leave it behind.
        if (open == 0)
            m_openStreams.erase(token);
        return nullptr;
    }
    ++open;
    ++m_openStreamsInAll;
    return std::make_unique<StreamSlot>(*this, token);
}

void PushHub::closeStream(const std::string& token) {
    std::lock_guard lock(m_mutex);
    auto it = m_openStreams.find(token);
    if (it == m_openStreams.end())
        return;
    --m_openStreamsInAll;
    if (--it->second == 0)
        m_openStreams.erase(it);
}

// Taking the lock first closes a gap: a stream that has checked the stop signal but is not yet
// asleep still holds it, and would miss the notification.
void PushHub::wakeAll() {
    { std::lock_guard lock(m_mutex); }
    m_cv.notify_all();
}

} // namespace demohosts
