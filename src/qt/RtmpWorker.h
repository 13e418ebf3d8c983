#pragma once

#include <QImage>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

// Where a worker's results go. Called on the worker's thread; an implementation hands them to the event
// thread.
class RtmpWorkerSink {
public:
    virtual ~RtmpWorkerSink() = default;
    virtual void status(const std::string& code) = 0;
    virtual void error(const std::string& text) = 0;
    // A decoded picture, perhaps scaled from the stream's own size (sourceSize) to wantedPictureSize().
    virtual void picture(QImage image, QSize sourceSize) = 0;
    // Interleaved 16-bit stereo frames at that rate.
    virtual void sound(std::vector<std::int16_t> pcm, int sampleRate) = 0;
    // Whether a picture may be handed over now, or the event thread still has one to draw: a slow event
    // thread then sees the newest picture instead of a queue of old ones.
    virtual bool wantsPicture() const = 0;
    // The size in device pixels the pictures are drawn at; empty while none has been drawn.
    virtual QSize wantedPictureSize() const = 0;
};

// The network side of one RTMP connection, run on its own thread from start to end: connects with librtmp
// (AMF0), reports the connection's answer, and, once play is asked, creates the stream, plays it and decodes
// its pictures and sound. Ends when told to stop or when the connection ends; a connection that ends
// without being told to reports "NetConnection.Connect.Closed" (after connecting) or
// "NetConnection.Connect.Failed" (before).
void runRtmpWorker(std::string address, std::shared_ptr<RtmpOrders> orders,
                   std::shared_ptr<RtmpWorkerSink> sink);

} // namespace qtplatform
