#pragma once

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace qtplatform {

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

} // namespace qtplatform
