#pragma once

#include "qt/RtmpOrders.h"
#include "qt/RtmpWorkerSink.h"

#include <QString>
#include <QtPlugin>

#include <memory>
#include <string>

namespace qtplatform {

// The root object of the live media module: the RTMP client and the stream's decoders. The main library
// knows only this interface, so librtmp and libavcodec (and the hundred libraries the codecs pull in) are
// loaded on the first live stream, not at launch.
class LiveMediaEngine {
public:
    virtual ~LiveMediaEngine() = default;
    // The libraries' versions, for the log.
    virtual QString version() const = 0;
    // Runs one connection's worker on the calling thread until it ends (see the module's runRtmpWorker):
    // results go to `sink`, and `orders->finished` is set last.
    virtual void runWorker(std::string address, std::shared_ptr<RtmpOrders> orders,
                           std::shared_ptr<RtmpWorkerSink> sink) = 0;
};

} // namespace qtplatform

#define ARTIST_LIVE_MEDIA_ENGINE_IID "app.artist.LiveMediaEngine/1"
Q_DECLARE_INTERFACE(qtplatform::LiveMediaEngine, ARTIST_LIVE_MEDIA_ENGINE_IID)
