#pragma once

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace qtplatform {

// What the event thread asks of a connection's worker. Read by the worker between packets; wake() after an
// order ends the worker's wait for data, so that it follows the order at once instead of polling for it.
struct RtmpOrders {
    RtmpOrders() = default;
    RtmpOrders(const RtmpOrders&) = delete;
    RtmpOrders& operator=(const RtmpOrders&) = delete;
    ~RtmpOrders() {
        if (wakeFd >= 0) {
            ::close(wakeFd);
        }
    }

    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
    }
    // The worker's side: clears the wake-up once seen.
    void clearWake() {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(wakeFd, &count, sizeof count);
    }

    std::mutex mutex;
    bool stop = false;
    bool playAsked = false;
    std::string playName;
    int bufferMs = 0;
    bool stopStream = false;
    // The worker is done: its thread may be joined at once.
    std::atomic<bool> finished{false};
    // Readable while an order waits; -1 if none could be made (the worker then polls).
    const int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
};

} // namespace qtplatform
