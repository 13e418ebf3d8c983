#pragma once

#include "demohosts/StopSignal.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace demohosts {

struct PushNotification {
    std::string payload;
    std::string badge;
    std::string title;
    std::string alert;
};

// The desktop push provider: devices register with a sender id and get a token; notifications
// sent to a token wait in its queue until its event stream takes them.
class PushHub {
public:
    static constexpr std::size_t kQueueLimit = 100;

    explicit PushHub(const StopSignal& stop) : m_stop(stop) {}

    std::string registerDevice(const std::string& sender);
    // Brings back a token registered in an earlier run.
    void restore(const std::string& token);
    bool knows(const std::string& token) const;
    std::vector<std::string> tokens() const;
    // Queues for one token; false for an unknown token.
    bool send(const std::string& token, const PushNotification& notification);
    // Queues for every registered token; returns how many.
    std::size_t sendAll(const PushNotification& notification);
    // Waits up to waitMs for the token's next notification; nothing on timeout or shutdown.
    std::optional<PushNotification> next(const std::string& token, long waitMs);
    // Wakes every waiting stream; called on shutdown after the stop signal is set.
    void wakeAll();

private:
    const StopSignal& m_stop;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<std::string, std::deque<PushNotification>> m_queues;
};

} // namespace demohosts
