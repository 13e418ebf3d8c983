#pragma once

#include "demohosts/ConnectionPark.h"

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <memory>

namespace demohosts {

// An HTTP server that gives each request a deadline for arriving whole, headers and body, counted from
// the moment its connection starts waiting for it: when it is accepted, and on a kept-alive connection
// when the previous reply has been written. A connection past the deadline is
// closed without a reply, freeing its worker. The library's read time-out bounds each read on its own,
// so a client trickling a byte every few seconds would otherwise hold a worker for as long as it liked.
//
// Only reading a request is bounded: handling it and writing the reply (an event stream that runs for
// minutes included) are not, and a kept-alive connection gets a fresh deadline for each request. The
// library's keep-alive time-out, keep-alive count, read and write time-outs keep their meaning.
//
// A connection holds a worker only while a request of its own is being read, handled and answered.
// Between requests (just accepted, or kept alive after a reply) it waits in a ConnectionPark, which hands it
// to a worker once its request head has arrived whole: idle connections and clients that trickle their
// headers cost a descriptor, not a worker. The server brings its own task queue and pool of `workers`
// threads: new_task_queue must be left as it is.
class RequestDeadlineServer : public httplib::Server {
public:
    RequestDeadlineServer(std::chrono::milliseconds requestReadLimit, std::size_t workers);
    ~RequestDeadlineServer() override;
    RequestDeadlineServer(const RequestDeadlineServer&) = delete;
    RequestDeadlineServer& operator=(const RequestDeadlineServer&) = delete;

    std::chrono::milliseconds requestReadLimit() const { return m_requestReadLimit; }

    // From a handler (the pre-routing one included): close the connection once the reply to the current
    // request is written, whatever the client asked for. The library writes "Connection: close" when a
    // handler sets it but would go on reading requests, such as the rest of a body it refused.
    static void closeAfterReply();

private:
    // Runs on the listening thread for each accepted connection: it only parks it.
    bool process_and_close_socket(socket_t sock) override;
    void park(std::unique_ptr<ConnectionPark::Waiting> connection);
    void handToWorker(std::unique_ptr<ConnectionPark::Waiting> connection);
    // On a worker: one request, then the connection goes back to the park or is closed.
    void serveOneRequest(std::unique_ptr<ConnectionPark::Waiting> connection);
    void stopServing();

    std::chrono::milliseconds m_requestReadLimit;
    std::size_t m_workerCount;
    std::unique_ptr<httplib::ThreadPool> m_workers;
    std::unique_ptr<ConnectionPark> m_park;
};

} // namespace demohosts
