#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace demohosts {

// Where connections wait for their next request without holding a worker: one thread watches them all with
// epoll and hands on only those whose request head has arrived whole. A connection that closes, or whose
// time runs out first, is dropped here (closed without a reply).
class ConnectionPark {
public:
    using Clock = std::chrono::steady_clock;

    // What the park needs of a waiting connection; closing it is its destructor's job.
    class Waiting {
    public:
        enum class Head { Whole, Partial, Closed };
        virtual ~Waiting() = default;
        virtual int fd() const = 0;
        // Takes whatever has arrived without blocking and says whether a request head is now whole.
        virtual Head receiveAvailable() = 0;
        // Whether what was taken so far already holds a whole head (a pipelined request).
        virtual bool headBuffered() const = 0;
        virtual Clock::time_point giveUpAt() const = 0;
    };
    using OnReady = std::function<void(std::unique_ptr<Waiting>)>;

    // onReady runs on the park's thread and must not block.
    explicit ConnectionPark(OnReady onReady);
    ~ConnectionPark();
    ConnectionPark(const ConnectionPark&) = delete;
    ConnectionPark& operator=(const ConnectionPark&) = delete;

    // From any thread. After stop() the connection is dropped at once.
    void admit(std::unique_ptr<Waiting> connection);
    // Ends the thread and drops every connection still waiting.
    void stop();

private:
    void run();
    void takeAdmitted();
    void watch(std::unique_ptr<Waiting> connection);
    void onReadable(int fd);
    void dropExpired();
    int msToNextGiveUp() const;
    void wake() const;

    OnReady m_onReady;
    int m_epoll = -1;
    int m_wakeFd = -1;
    mutable std::mutex m_mutex;
    bool m_stopping = false;
    std::vector<std::unique_ptr<Waiting>> m_admitted;
    // Owned by the park's thread.
    std::unordered_map<int, std::unique_ptr<Waiting>> m_waiting;
    std::thread m_thread;
};

} // namespace demohosts
