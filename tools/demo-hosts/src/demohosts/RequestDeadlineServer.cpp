#include "demohosts/RequestDeadlineServer.h"

#include "demohosts/ConnectionPark.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace demohosts {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The longest a blocked read or wait goes without looking whether the server is stopping.
constexpr milliseconds kStopCheck{100};
// As the library's own socket stream: small reads (the request line and headers, a byte at a time)
// are served from one receive.
constexpr std::size_t kReadBufferBytes = 4096;
// A request head longer than this goes to a worker unfinished, for the library to refuse.
constexpr std::size_t kMaxParkedHeadBytes = 64 * 1024;

milliseconds fromSecondsAndMicros(time_t seconds, time_t micros) {
    return milliseconds(seconds * 1000 + micros / 1000);
}

bool addressText(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
    std::array<char, NI_MAXHOST> host{};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host.data(),
                    static_cast<socklen_t>(host.size()), nullptr, 0, NI_NUMERICHOST) != 0)
        return false;
    ip = host.data();
    if (address.ss_family == AF_INET)
        port = ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    else if (address.ss_family == AF_INET6)
        port = ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return true;
}

// One accepted connection, for every request it carries. Each read that has to wait for the network
// gives up at the current request's deadline; from then on the stream is expired and writes nothing,
// so the library neither answers the half-read request nor reads another from this connection.
// Bytes received past one request (a pipelined next request) stay buffered for the next.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(socket_t sock, const std::atomic<socket_t>& listening, milliseconds readTimeout,
                     milliseconds writeTimeout)
        : m_sock(sock), m_listening(listening), m_readTimeout(readTimeout), m_writeTimeout(writeTimeout) {}

    // Every read from now on must be done by `deadline`, until the next call.
    void startRequest(Clock::time_point deadline) { m_deadline = deadline; }
    bool expired() const { return m_expired; }
    void closeAfterReply() { m_closeAfterReply = true; }
    bool closingAfterReply() const { return m_closeAfterReply; }

    bool hasBuffered() const { return m_offset < m_buffer.size(); }

    // Takes what has arrived without waiting: 0 when the client closed its end, < 0 when nothing was there.
    ssize_t receiveAvailable() {
        compact();
        const std::size_t had = m_buffer.size();
        m_buffer.resize(had + kReadBufferBytes);
        ssize_t got = -1;
        do {
            got = ::recv(m_sock, m_buffer.data() + had, kReadBufferBytes, MSG_DONTWAIT);
        } while (got < 0 && errno == EINTR);
        m_buffer.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        return got;
    }

    // Whether the bytes taken so far hold a request's whole head (or as much of one as may wait).
    bool headBuffered() const {
        const std::string_view pending(m_buffer.data() + m_offset, m_buffer.size() - m_offset);
        return pending.find("\r\n\r\n") != std::string_view::npos ||
               pending.find("\n\n") != std::string_view::npos || pending.size() >= kMaxParkedHeadBytes;
    }

    bool is_readable() const override {
        if (m_expired)
            return false;
        const Clock::time_point readLimit = Clock::now() + m_readTimeout;
        if (m_deadline <= readLimit) {
            const int ready = Clock::now() < m_deadline ? pollUntil(POLLIN, m_deadline) : 0;
            if (ready == 0)
                m_expired = true;
            return ready > 0;
        }
        return pollUntil(POLLIN, readLimit) > 0;
    }

    // As the library's own stream: writable also means the client has not closed its end, which is how
    // an event stream notices that its client went away.
    bool is_writable() const override {
        return !m_expired && pollUntil(POLLOUT, Clock::now() + m_writeTimeout) > 0 && peerStillOpen();
    }

    ssize_t read(char* ptr, size_t size) override {
        if (hasBuffered())
            return takeBuffered(ptr, size);
        if (!is_readable())
            return -1;
        if (size >= kReadBufferBytes)
            return receive(ptr, size);
        m_buffer.resize(kReadBufferBytes);
        const ssize_t got = receive(m_buffer.data(), m_buffer.size());
        m_offset = 0;
        m_buffer.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got <= 0)
            return got;
        return takeBuffered(ptr, size);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!is_writable())
            return -1;
        for (;;) {
            const ssize_t sent = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
            if (sent >= 0 || errno != EINTR)
                return sent;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getpeername(m_sock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressText(address, length, ip, port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getsockname(m_sock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressText(address, length, ip, port);
    }

    socket_t socket() const override { return m_sock; }

private:
    // > 0 when the socket is ready (or has failed: the next receive or send says which), 0 when `until`
    // passed first, < 0 on a poll error or when the server is stopping.
    int pollUntil(short events, Clock::time_point until) const {
        for (;;) {
            if (m_listening.load() == INVALID_SOCKET)
                return -1;
            const auto left = std::chrono::ceil<milliseconds>(until - Clock::now());
            const milliseconds slice = std::clamp(left, milliseconds(0), kStopCheck);
            pollfd p{m_sock, events, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(slice.count()));
            if (ready > 0)
                return ready;
            if (ready < 0 && errno != EINTR)
                return -1;
            if (ready == 0 && left <= kStopCheck)
                return 0;
        }
    }

    bool peerStillOpen() const {
        pollfd p{m_sock, POLLIN, 0};
        const int ready = ::poll(&p, 1, 0);
        if (ready == 0)
            return true;
        if (ready < 0)
            return errno != EBADF;
        char byte = 0;
        return ::recv(m_sock, &byte, 1, MSG_PEEK) > 0;
    }

    ssize_t receive(char* ptr, std::size_t size) {
        for (;;) {
            const ssize_t got = ::recv(m_sock, ptr, size, 0);
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

    ssize_t takeBuffered(char* ptr, std::size_t size) {
        const std::size_t n = std::min(size, m_buffer.size() - m_offset);
        std::memcpy(ptr, m_buffer.data() + m_offset, n);
        m_offset += n;
        return static_cast<ssize_t>(n);
    }

    void compact() {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_offset));
        m_offset = 0;
    }

    socket_t m_sock;
    const std::atomic<socket_t>& m_listening;
    milliseconds m_readTimeout;
    milliseconds m_writeTimeout;
    Clock::time_point m_deadline = Clock::time_point::max();
    // Set from is_readable(), which the library's interface makes const.
    mutable bool m_expired = false;
    bool m_closeAfterReply = false;
    // Bytes received and not yet read: a request head taken while parked, or a pipelined next request.
    std::vector<char> m_buffer;
    std::size_t m_offset = 0;
};

// A connection between requests, as the park keeps it: the stream with what it has buffered, the requests
// it may still make, and since when it waits for the next.
class ServedConnection final : public ConnectionPark::Waiting {
public:
    ServedConnection(socket_t sock, const std::atomic<socket_t>& listening, milliseconds readTimeout,
                     milliseconds writeTimeout, std::size_t requestsLeft)
        : m_stream(sock, listening, readTimeout, writeTimeout), m_requestsLeft(requestsLeft) {}
    ~ServedConnection() override {
        ::shutdown(m_stream.socket(), SHUT_RDWR);
        ::close(m_stream.socket());
    }
    ServedConnection(const ServedConnection&) = delete;
    ServedConnection& operator=(const ServedConnection&) = delete;

    ConnectionStream& stream() { return m_stream; }
    std::size_t requestsLeft() const { return m_requestsLeft; }
    void countRequest() { --m_requestsLeft; }

    // The next request may take until `requestDeadline` as a whole; its first byte must come by
    // `idleDeadline`.
    void startWaiting(Clock::time_point idleDeadline, Clock::time_point requestDeadline) {
        m_idleDeadline = idleDeadline;
        m_requestDeadline = requestDeadline;
        m_stream.startRequest(requestDeadline);
    }

    int fd() const override { return m_stream.socket(); }
    Head receiveAvailable() override {
        const ssize_t got = m_stream.receiveAvailable();
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
            return Head::Closed;
        return m_stream.headBuffered() ? Head::Whole : Head::Partial;
    }
    bool headBuffered() const override { return m_stream.headBuffered(); }
    Clock::time_point giveUpAt() const override {
        return m_stream.hasBuffered() ? m_requestDeadline : std::min(m_idleDeadline, m_requestDeadline);
    }

private:
    ConnectionStream m_stream;
    std::size_t m_requestsLeft;
    Clock::time_point m_idleDeadline = Clock::time_point::max();
    Clock::time_point m_requestDeadline = Clock::time_point::max();
};

// Runs what the listening loop hands it at once, on the loop's thread: all it hands over is a connection
// just accepted, which only goes to the park. Its shutdown is the end of serving.
class ParkingTaskQueue final : public httplib::TaskQueue {
public:
    explicit ParkingTaskQueue(std::function<void()> onShutdown) : m_onShutdown(std::move(onShutdown)) {}
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override { m_onShutdown(); }

private:
    std::function<void()> m_onShutdown;
};

// The connection the calling worker thread serves: the library runs a request's handlers on the thread
// that reads it.
thread_local ConnectionStream* t_connection = nullptr;

class CurrentConnection {
public:
    explicit CurrentConnection(ConnectionStream& stream) { t_connection = &stream; }
    ~CurrentConnection() { t_connection = nullptr; }
    CurrentConnection(const CurrentConnection&) = delete;
    CurrentConnection& operator=(const CurrentConnection&) = delete;
};

} // namespace

void RequestDeadlineServer::closeAfterReply() {
    if (t_connection)
        t_connection->closeAfterReply();
}

RequestDeadlineServer::RequestDeadlineServer(std::chrono::milliseconds requestReadLimit, std::size_t workers)
    : m_requestReadLimit(requestReadLimit), m_workerCount(workers) {
    new_task_queue = [this] {
        m_workers = std::make_unique<httplib::ThreadPool>(m_workerCount);
        m_park = std::make_unique<ConnectionPark>(
            [this](std::unique_ptr<ConnectionPark::Waiting> ready) { handToWorker(std::move(ready)); });
        return new ParkingTaskQueue([this] { stopServing(); });
    };
}

RequestDeadlineServer::~RequestDeadlineServer() {
    stopServing();
}

void RequestDeadlineServer::stopServing() {
    // The park first: workers that finish a request then drop their connection instead of parking it.
    if (m_park)
        m_park->stop();
    if (m_workers)
        m_workers->shutdown();
    m_workers.reset();
    m_park.reset();
}

bool RequestDeadlineServer::process_and_close_socket(socket_t sock) {
    auto connection = std::make_unique<ServedConnection>(
        sock, svr_sock_, fromSecondsAndMicros(read_timeout_sec_, read_timeout_usec_),
        fromSecondsAndMicros(write_timeout_sec_, write_timeout_usec_), keep_alive_max_count_);
    park(std::move(connection));
    return true;
}

void RequestDeadlineServer::park(std::unique_ptr<ConnectionPark::Waiting> connection) {
    auto& served = static_cast<ServedConnection&>(*connection);
    const Clock::time_point now = Clock::now();
    served.startWaiting(now + std::chrono::seconds(keep_alive_timeout_sec_), now + m_requestReadLimit);
    m_park->admit(std::move(connection));
}

void RequestDeadlineServer::handToWorker(std::unique_ptr<ConnectionPark::Waiting> connection) {
    // The pool's jobs are copyable functions; the connection rides in a shared pointer until a worker
    // takes it.
    auto shared = std::make_shared<std::unique_ptr<ConnectionPark::Waiting>>(std::move(connection));
    m_workers->enqueue([this, shared] { serveOneRequest(std::move(*shared)); });
}

void RequestDeadlineServer::serveOneRequest(std::unique_ptr<ConnectionPark::Waiting> connection) {
    auto& served = static_cast<ServedConnection&>(*connection);
    ConnectionStream& stream = served.stream();
    bool clientClosing = false;
    bool answered = false;
    {
        const CurrentConnection current(stream);
        answered = process_request(stream, served.requestsLeft() == 1, clientClosing, nullptr);
    }
    served.countRequest();
    if (!answered || clientClosing || stream.expired() || stream.closingAfterReply() ||
        served.requestsLeft() == 0 || svr_sock_ == INVALID_SOCKET)
        return;
    park(std::move(connection));
}

} // namespace demohosts
