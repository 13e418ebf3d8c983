#pragma once

#include "qt/RtmpOrders.h"
#include "qt/RtmpWorkerSink.h"

#include <memory>
#include <string>

namespace qtplatform {

// The network side of one RTMP connection, run on its own thread from start to end: connects with librtmp
// (AMF0), reports the connection's answer, and, once play is asked, creates the stream, plays it and decodes
// its pictures and sound. Ends when told to stop or when the connection ends; a connection that ends
// without being told to reports "NetConnection.Connect.Closed" (after connecting) or
// "NetConnection.Connect.Failed" (before). Sets orders->finished last.
void runRtmpWorker(std::string address, std::shared_ptr<RtmpOrders> orders,
                   std::shared_ptr<RtmpWorkerSink> sink);

} // namespace qtplatform
