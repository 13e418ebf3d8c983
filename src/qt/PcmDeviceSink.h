#pragma once

#include <QtGlobal>

namespace qtplatform {

// An open stream of interleaved 16-bit stereo PCM on the default audio device, fed in push mode. It plays
// from the moment it is made; dropping it stops the stream at once and drops what the device still held.
class PcmDeviceSink {
public:
    virtual ~PcmDeviceSink() = default;

    // Queues `bytes` bytes (whole frames) behind what the device holds; never more than bytesFree().
    virtual void write(const char* data, qint64 bytes) = 0;
    // What the device holds at most, and how much of that is free now.
    virtual qint64 bufferSize() const = 0;
    virtual qint64 bytesFree() const = 0;
    // The sound played so far, the server's latency taken off; 0 until the device has timing to go on.
    virtual qint64 processedUSecs() const = 0;
    // Whether the device went away or failed (an underrun is not a failure).
    virtual bool hasFailed() const = 0;
    // Whether the device has played everything it was given.
    virtual bool isIdle() const = 0;
};

} // namespace qtplatform
