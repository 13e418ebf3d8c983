#include "demohosts/RequestDeadlineServer.h"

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

namespace demohosts {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The longest a blocked read or wait goes without looking whether the server is stopping.
constexpr milliseconds kStopCheck{100};
// As the library's own socket stream: small reads (the request line and headers, a byte at a time)
// are served from one receive.
constexpr std::size_t kReadBufferBytes = 4096;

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

    // Whether the first byte of a request arrives by `until` (it may be buffered already).
    bool waitForRequest(Clock::time_point until) const {
        return m_offset < m_size || pollUntil(POLLIN, std::min(until, m_deadline)) > 0;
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
        if (m_offset < m_size)
            return takeBuffered(ptr, size);
        if (!is_readable())
            return -1;
        if (size >= m_buffer.size())
            return receive(ptr, size);
        const ssize_t got = receive(m_buffer.data(), m_buffer.size());
        if (got <= 0)
            return got;
        m_offset = 0;
        m_size = static_cast<std::size_t>(got);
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
        const std::size_t n = std::min(size, m_size - m_offset);
        std::memcpy(ptr, m_buffer.data() + m_offset, n);
        m_offset += n;
        return static_cast<ssize_t>(n);
    }

    socket_t m_sock;
    const std::atomic<socket_t>& m_listening;
    milliseconds m_readTimeout;
    milliseconds m_writeTimeout;
    Clock::time_point m_deadline = Clock::time_point::max();
    // Set from is_readable(), which the library's interface makes const.
    mutable bool m_expired = false;
    bool m_closeAfterReply = false;
    std::array<char, kReadBufferBytes> m_buffer{};
    std::size_t m_offset = 0;
    std::size_t m_size = 0;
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

bool RequestDeadlineServer::process_and_close_socket(socket_t sock) {
    ConnectionStream stream(sock, svr_sock_, fromSecondsAndMicros(read_timeout_sec_, read_timeout_usec_),
                            fromSecondsAndMicros(write_timeout_sec_, write_timeout_usec_));
    const CurrentConnection current(stream);
    bool served = false;
    for (std::size_t left = keep_alive_max_count_; left > 0 && svr_sock_ != INVALID_SOCKET; --left) {
        const Clock::time_point waitingSince = Clock::now();
        stream.startRequest(waitingSince + m_requestReadLimit);
        if (!stream.waitForRequest(waitingSince + std::chrono::seconds(keep_alive_timeout_sec_)))
            break;
        bool clientClosing = false;
        served = process_request(stream, left == 1, clientClosing, nullptr);
        if (!served || clientClosing || stream.expired() || stream.closingAfterReply())
            break;
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return served;
}

} // namespace demohosts
