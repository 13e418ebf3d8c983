#pragma once

#include <atomic>
#include <mutex>
#include <string>

namespace qtplatform {

// What the event thread asks of a connection's worker. Read by the worker between packets.
struct RtmpOrders {
    std::mutex mutex;
    bool stop = false;
    bool playAsked = false;
    std::string playName;
    int bufferMs = 0;
    bool stopStream = false;
    // The worker is done: its thread may be joined at once.
    std::atomic<bool> finished{false};
};

} // namespace qtplatform
