#pragma once

#include "demohosts/StopSignal.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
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
    // Open event streams: each holds a server worker for as long as it is open. A device needs one;
    // two per token let a reconnecting one overlap the stream it replaces.
    static constexpr std::size_t kStreamsPerToken = 2;
    static constexpr std::size_t kStreamsInAll = 16;

    // An open stream's place; giving it up (destroying it) frees the place.
    class StreamSlot {
    public:
        StreamSlot(PushHub& hub, std::string token) : m_hub(hub), m_token(std::move(token)) {}
        ~StreamSlot() { m_hub.closeStream(m_token); }
        StreamSlot(const StreamSlot&) = delete;
        StreamSlot& operator=(const StreamSlot&) = delete;

    private:
        PushHub& m_hub;
        std::string m_token;
    };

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
    // A place for one more stream of the token, or nullptr when the token or all streams are at their limit.
    std::unique_ptr<StreamSlot> openStream(const std::string& token);

private:
    void closeStream(const std::string& token);

    const StopSignal& m_stop;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<std::string, std::deque<PushNotification>> m_queues;
    std::map<std::string, std::size_t> m_openStreams;
    std::size_t m_openStreamsInAll = 0;
};

} // namespace demohosts
