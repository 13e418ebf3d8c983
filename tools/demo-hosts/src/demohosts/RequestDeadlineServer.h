#pragma once

#include <httplib.h>

#include <chrono>

namespace demohosts {

// An HTTP server that gives each request a deadline for arriving whole, headers and body, counted from
// the moment its connection starts waiting for it: when a worker takes the connection up, and on a
// kept-alive connection when the previous reply has been written. A connection past the deadline is
// closed without a reply, freeing its worker. The library's read time-out bounds each read on its own,
// so a client trickling a byte every few seconds would otherwise hold a worker for as long as it liked.
//
// Only reading a request is bounded: handling it and writing the reply (an event stream that runs for
// minutes included) are not, and a kept-alive connection gets a fresh deadline for each request. The
// library's keep-alive time-out, keep-alive count, read and write time-outs keep their meaning.
class RequestDeadlineServer : public httplib::Server {
public:
    explicit RequestDeadlineServer(std::chrono::milliseconds requestReadLimit)
        : m_requestReadLimit(requestReadLimit) {}

    std::chrono::milliseconds requestReadLimit() const { return m_requestReadLimit; }

    // From a handler (the pre-routing one included): close the connection once the reply to the current
    // request is written, whatever the client asked for. The library writes "Connection: close" when a
    // handler sets it but would go on reading requests, such as the rest of a body it refused.
    static void closeAfterReply();

private:
    // Runs on the worker thread that owns the accepted connection, until the connection ends.
    bool process_and_close_socket(socket_t sock) override;

    std::chrono::milliseconds m_requestReadLimit;
};

} // namespace demohosts
