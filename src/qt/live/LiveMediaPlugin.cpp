/*
 * Joins the main library to the RTMP worker: version() reports the media libraries as they
 * identify themselves at run time, and runWorker() keeps its calling thread until the connection
 * has ended.
 */
#include "qt/live/LiveMediaPlugin.h"

#include "qt/live/RtmpWorker.h"

#include <librtmp/rtmp.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace qtplatform {

namespace {

// Unpacks a version with its major part from bit 16 up and eight bits each for the other two:
// 0x3C1F66 gives 60.31.102.
QString dotted(unsigned version) {
    return QStringLiteral("%1.%2.%3").arg(version >> 16).arg((version >> 8) & 0xff).arg(version & 0xff);
}

} // namespace

QString LiveMediaPlugin::version() const {
    const int rtmp = RTMP_LibVersion();
    return QStringLiteral("librtmp %1.%2, libavcodec %3, libswscale %4")
        .arg(rtmp >> 16)
        .arg((rtmp >> 8) & 0xff)
        .arg(dotted(avcodec_version()), dotted(swscale_version()));
}

void LiveMediaPlugin::runWorker(std::string address, std::shared_ptr<RtmpOrders> orders,
                                std::shared_ptr<RtmpWorkerSink> sink) {
    runRtmpWorker(std::move(address), std::move(orders), std::move(sink));
}

} // namespace qtplatform
