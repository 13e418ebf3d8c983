/*
 * Parks idle connections on one epoll thread until a request head is whole, the peer closes or the
 * deadline passes. Other threads only append to m_admitted under the mutex and write to an
 * eventfd; the park's thread then swaps that list out and files each connection in m_waiting by
 * descriptor. That map needs no lock, because no other thread touches it until the park's thread
 * is joined. A round serves events first, then admissions, then expiry.
 */
#include "demohosts/ConnectionPark.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>

namespace demohosts {

namespace {

constexpr int kEventsAtOnce = 64;
// All 64 bits set. A descriptor is stored in a zeroed epoll_data, so its other half stays 0 and no
// connection's event can match.
constexpr std::uint64_t kWakeTag = ~std::uint64_t{0};

} // namespace

ConnectionPark::ConnectionPark(OnReady onReady) : m_onReady(std::move(onReady)) {
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_epoll < 0 || m_wakeFd < 0)
        throw std::runtime_error("the connection park cannot watch connections");
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kWakeTag;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakeFd, &event);
    m_thread = std::thread([this] { run(); });
}

ConnectionPark::~ConnectionPark() {
    stop();
    ::close(m_wakeFd);
    ::close(m_epoll);
}

void ConnectionPark::admit(std::unique_ptr<Waiting> connection) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_admitted.push_back(std::move(connection));
    }
    wake();
}

void ConnectionPark::stop() {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_stopping = true;
    }
    wake();
    // The join must come before m_waiting is cleared, as run() uses that map without the lock.
    if (m_thread.joinable())
        m_thread.join();
    m_waiting.clear();
    std::lock_guard lock(m_mutex);
    m_admitted.clear();
}

void ConnectionPark::wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
}

void ConnectionPark::run() {
    std::array<epoll_event, kEventsAtOnce> events{};
    for (;;) {
        const int ready = ::epoll_wait(m_epoll, events.data(), kEventsAtOnce, msToNextGiveUp());
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
        }
        for (int i = 0; i < ready; ++i) {
            if (events[static_cast<std::size_t>(i)].data.u64 == kWakeTag) {
                // Reading resets the counter to 0 however many wakes were added; left unread, it
                // would make every later epoll_wait return at once.
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t got = ::read(m_wakeFd, &count, sizeof count);
                continue;
            }
            onReadable(events[static_cast<std::size_t>(i)].data.fd);
        }
        takeAdmitted();
        dropExpired();
    }
}

void ConnectionPark::takeAdmitted() {
    std::vector<std::unique_ptr<Waiting>> admitted;
    {
        std::lock_guard lock(m_mutex);
        admitted.swap(m_admitted);
    }
    for (auto& connection : admitted)
        watch(std::move(connection));
}

void ConnectionPark::watch(std::unique_ptr<Waiting> connection) {
    // Bytes already taken from the socket raise no epoll event, so a whole head left here could
    // wait until its deadline.
    if (connection->headBuffered()) {
        m_onReady(std::move(connection));
        return;
    }
    const int fd = connection->fd();
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = fd;
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0)
        return;
    m_waiting[fd] = std::move(connection);
}

void ConnectionPark::onReadable(int fd) {
    const auto found = m_waiting.find(fd);
    if (found == m_waiting.end())
        return;
    const Waiting::Head head = found->second->receiveAvailable();
    if (head == Waiting::Head::Partial)
        return;
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
    // Moved out first, as erase would destroy it. When Closed, it is destroyed on return, after
    // epoll has let go of its descriptor.
    std::unique_ptr<Waiting> connection = std::move(found->second);
    m_waiting.erase(found);
    if (head == Waiting::Head::Whole)
        m_onReady(std::move(connection));
}

void ConnectionPark::dropExpired() {
    const Clock::time_point now = Clock::now();
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->second->giveUpAt() <= now) {
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, it->first, nullptr);
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
}

int ConnectionPark::msToNextGiveUp() const {
    if (m_waiting.empty())
        return -1;
    Clock::time_point next = Clock::time_point::max();
    for (const auto& [fd, connection] : m_waiting)
        next = std::min(next, connection->giveUpAt());
    // Rounded up so the wait does not end just short of the deadline: 0.4 ms left gives 1, not 0.
    // With 90 s left it gives 60000, and a later round works out the rest.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

} // namespace demohosts
