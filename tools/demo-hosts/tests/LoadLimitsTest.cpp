/*
 * Measures how the hosts cope with clients that stay silent, send slowly, ask for too much or come
 * all at once. RawConnection plays the difficult client by writing HTTP by hand on a socket, while
 * requests through TestService stand for the ordinary client that must still be served promptly.
 * Several tests shorten the request read limit so that its deadline passes within seconds. Limits
 * are checked against real elapsed time, so the sleeps and margins belong together and have to be
 * changed together.
 */
#include "TestService.h"

#include "demohosts/DemoStore.h"
#include "demohosts/FaultPlan.h"
#include "demohosts/PushHub.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace demohosts::test {
namespace {

using H = HostKind;
using Clock = std::chrono::steady_clock;

// A plain TCP connection to a host, for clients that misbehave: silent, slow, or never reading.
class RawConnection {
public:
    // A failed connection does not throw; it is only recorded, so callers check connected() before
    // they rely on the socket.
    explicit RawConnection(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(m_fd); }
    // The object owns its descriptor. A copy would close the same number a second time, perhaps
    // after it had been given to another socket.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_connected; }
    bool send(const std::string& text) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error result, where SIGPIPE
        // would end the whole test program. A partial write counts as a failure too.
        return ::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    // What arrives within timeoutMs, up to the first pause after something arrived.
    std::string receive(int timeoutMs) {
        std::string text;
        pollfd p{m_fd, POLLIN, 0};
        // The full timeout applies only until the first bytes arrive; after that, 100 ms of
        // silence end the reading. A reply sent in pieces is therefore gathered whole if its gaps
        // are shorter than that.
        while (::poll(&p, 1, text.empty() ? timeoutMs : 100) > 0) {
            char buffer[4096];
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            // Zero means the other side closed and a negative value means an error. Either way the
            // text gathered so far is returned.
            if (got <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(got));
        }
        return text;
    }
    // Whether the server closes the connection within timeoutMs; what arrives before is added to `got`.
    bool closedWithin(int timeoutMs, std::string& got) {
        // The end time is fixed once, so arriving data does not extend the wait. With 1000 ms
        // allowed and data after 300 ms, the next poll waits at most 700 ms.
        const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
        pollfd p{m_fd, POLLIN, 0};
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            // An orderly close and a reset both count as closed here.
            if (n <= 0)
                return true;
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

long msSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The sample member's login with an empty position, shared by the tests that log in while the
// hosts are busy.
FormPairs demoLogin() {
    return {
        {"email", "fan@example.com"}, {"pass", "demo-pass"}, {"art_id", "demo01"}, {"lon", ""}, {"lat", ""}};
}

// The server answers on the same kept-alive connection without waiting for the client's delayed ACK.
TEST(LoadLimitsTest, keptAliveRequestsTakeNoDelayedAckPause) {
    TestService service;
    auto cli = service.client(H::AppServices);
    cli->set_keep_alive(true);
    // As the app's HTTP stack does: the client writes without delay, so any pause is the server's.
    cli->set_tcp_nodelay(true);
    const std::string body = encodeForm({{"parse_var", "thebio"}});
    // The first request opens the connection and is not timed. The loop then measures the second,
    // third and fourth requests, which reuse it.
    ASSERT_TRUE(cli->Post("/info_for_app.php", body, "application/x-www-form-urlencoded"));
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        const auto result = cli->Post("/info_for_app.php", body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        // A delayed ACK on Linux usually costs about 40 ms, so a limit of 30 ms tells such a pause
        // from a normal answer on the loopback address.
        EXPECT_LT(msSince(start), 30) << "request " << i + 2 << " on the kept-alive connection";
    }
}

TEST(LoadLimitsTest, eventStreamsAndIdleConnectionsDoNotStopLogins) {
    TestService service;
    const FormFields registered = service.post(H::Network, "/push/register", {{"sender", "123456789012"}});
    const std::string token = registered.at("token");

    std::vector<std::unique_ptr<RawConnection>> streams;
    int refused = 0;
    for (int i = 0; i < 32; ++i) {
        // The connections are kept in the vector so that the accepted streams stay open and go on
        // using up their places.
        streams.push_back(std::make_unique<RawConnection>(service.port(H::Network)));
        ASSERT_TRUE(streams.back()->connected());
        ASSERT_TRUE(
            streams.back()->send("GET /push/events?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
        // Each answer is read before the next stream is opened, so the places fill one after
        // another and the number of refusals is exact.
        const std::string answer = streams.back()->receive(2000);
        refused += answer.find("429") != std::string::npos ? 1 : 0;
    }
    // All 32 streams use one token, so those beyond kStreamsPerToken get status 429.
    EXPECT_EQ(refused, 32 - static_cast<int>(PushHub::kStreamsPerToken));

    // These connect and never send a byte. They stay open beside the event streams during the
    // login.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 32; ++i)
        idle.push_back(std::make_unique<RawConnection>(service.port(H::Network)));

    // The clock starts only now, so the time spent setting up the 64 connections is not counted.
    const auto start = Clock::now();
    const FormFields reply = service.post(H::Network, "/login_artist_app.php", demoLogin());
    EXPECT_EQ(reply.count("return_msg") ? reply.at("return_msg") : "", "all_good");
    EXPECT_LT(msSince(start), 2000) << "the login waited for a free worker";
}

TEST(LoadLimitsTest, streamPlacesFreeWhenStreamsClose) {
    TestService service;
    const std::string token =
        service.post(H::Network, "/push/register", {{"sender", "123456789012"}}).at("token");
    // Opens a stream without waiting for its answer. The caller reads the answer and decides what
    // to expect.
    auto openOne = [&] {
        auto c = std::make_unique<RawConnection>(service.port(H::Network));
        c->send("GET /push/events?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        return c;
    };
    // Every round fills all places of the token. A place that was not given back in one round
    // would show as a refused stream in the next.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<RawConnection>> open;
        for (std::size_t i = 0; i < PushHub::kStreamsPerToken; ++i) {
            open.push_back(openOne());
            EXPECT_NE(open.back()->receive(2000).find(": connected"), std::string::npos);
        }
        // Destroying the connections closes their sockets, which is the only sign the server gets
        // that the streams are over.
        open.clear();
        // The server notices a closed stream at its next poll (a second) at the latest.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
}

TEST(LoadLimitsTest, anOversizedDeclaredBodyIsRefusedAtOnce) {
    TestService service;
    RawConnection c(service.port(H::Network));
    ASSERT_TRUE(c.connected());
    const auto start = Clock::now();
    // The start of the body comes with the headers, as a client that does not wait for an answer sends it.
    ASSERT_TRUE(
        c.send("POST /make_comm.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 100000000\r\n\r\n" +
               std::string(200, 'a')));
    std::string answer;
    EXPECT_TRUE(c.closedWithin(1000, answer)) << "the connection stayed open after the refusal";
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the answer begins with the refusal.
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;
    // The search starts at index 1 to skip the first status line. A second one would mean that the
    // server took the 200 bytes of body for another request.
    EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << "the body was read as requests: " << answer;
    EXPECT_LT(msSince(start), 1000);
}

// Short enough for a test, long against the pauses of a normal client below.
constexpr int kTestRequestReadLimitMs = 2000;

// Has the form of a configuration callback, so it can be passed to TestService as it is or called
// from a lambda that adds more settings.
void shortRequestDeadline(ServiceConfig& config) {
    config.requestReadLimitMs = kTestRequestReadLimitMs;
}

FormPairs bioFields() {
    return {{"parse_var", "thebio"}, {"other", "demo01"}};
}

// Builds the same request that the ordinary client sends, but as text, so a test can cut it
// anywhere. The length is taken from the encoded body and has to match it, or the server would
// wait for more bytes or stop too early.
std::string bioRequest() {
    const std::string body = encodeForm(bioFields());
    return "POST /get_bio_parse.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Each byte comes well within the library's per-read time-out, so only a bound on the whole request
// ends these connections.
TEST(LoadLimitsTest, aTrickledRequestIsClosedAtItsDeadlineWhileOthersAreServed) {
    TestService service(shortRequestDeadline);
    const std::string body(60, 'x');
    const std::string bodyHeaders = "POST /get_bio_parse.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n";
    // What is sent in one piece at the start, and what follows a byte at a time.
    struct Case {
        const char* name;
        std::string atOnce;
        std::string trickled;
    };
    // The deadline has to cover both parts of a request. The first case never finishes its headers
    // in time; the second delivers them whole and is slow only with the body.
    const Case cases[] = {
        {"request line and headers", "", bioRequest()},
        {"body after whole headers", bodyHeaders, body},
    };
    // At 400 ms a byte, about five bytes fit into the 2000 ms limit. The 60-byte body would need
    // some 24 seconds, so neither case can complete by itself.
    constexpr int kByteIntervalMs = 400;
    // Ends the loop after 5 seconds if the server never closes, so that a failure is reported
    // without sending every byte.
    constexpr long kGiveUpMs = kTestRequestReadLimitMs + 3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection slow(service.port(H::AppServices));
        ASSERT_TRUE(slow.connected());
        const auto start = Clock::now();
        ASSERT_TRUE(c.atOnce.empty() || slow.send(c.atOnce));
        std::string reply;
        bool closed = false;
        for (std::size_t i = 0; i < c.trickled.size() && !closed && msSince(start) < kGiveUpMs; ++i) {
            // The result is ignored, since the server may close between two bytes; closedWithin
            // notices that.
            slow.send(c.trickled.substr(i, 1));
            // Once the slow request is under way, another client asks the same endpoint and has to
            // be answered within a second.
            if (i == 1) {
                const auto asked = Clock::now();
                EXPECT_EQ(service.post(H::AppServices, "/get_bio_parse.php", bioFields())["app_info"],
                          "ready");
                EXPECT_LT(msSince(asked), 1000) << "another client waited for the trickled one";
            }
            // Also sets the pace: while the connection is open, this waits out the interval before
            // the next byte goes off.
            closed = slow.closedWithin(kByteIntervalMs, reply);
        }
        const long closedAfterMs = msSince(start);
        ASSERT_TRUE(closed) << "still open after " << closedAfterMs << " ms";
        // The accepted range is 1900 to 3000 ms. The lower bound shows that the deadline closed
        // the connection and not some earlier refusal.
        EXPECT_GE(closedAfterMs, kTestRequestReadLimitMs - 100);
        EXPECT_LT(closedAfterMs, kTestRequestReadLimitMs + 1000);
        EXPECT_EQ(reply, "") << "a half-read request is not answered";
    }
}

TEST(LoadLimitsTest, aKeptAliveClientAtANormalPaceOutlivesTheDeadline) {
    TestService service(shortRequestDeadline);
    RawConnection c(service.port(H::AppServices));
    ASSERT_TRUE(c.connected());
    const std::string request = bioRequest();
    // The cut falls somewhere inside the request, so the server has to keep the first part and
    // join the second to it.
    const std::size_t half = request.size() / 2;
    const auto start = Clock::now();
    // Four requests (the library closes a kept-alive connection after its fifth), each sent in two
    // parts, a second apart: together far longer than the deadline, each well within it.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(c.send(request.substr(0, half)));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(c.send(request.substr(half)));
        // Returns about 100 ms after the last byte of the reply, as the connection stays open and
        // gives no other sign of the end.
        const std::string reply = c.receive(2000);
        EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
        EXPECT_NE(reply.find("app_info=ready"), std::string::npos) << reply;
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    // The sleeps alone make 4 times 300 + 700, or 4000 ms, which is twice the limit, and the reads
    // add more. The test therefore did outlast the deadline.
    EXPECT_GT(msSince(start), 2 * kTestRequestReadLimitMs);
}

TEST(LoadLimitsTest, aReplyHeldBackPastTheDeadlineStillArrives) {
    TestService service([](ServiceConfig& config) {
        shortRequestDeadline(config);
        // The reply is held for 3000 ms against a limit of 2000 ms. The limit is for reading the
        // request, which arrives at once, so the time spent on the answer must not count.
        config.faults.add(
            FaultPlan::parse("/get_bio_parse.php:delay=" + std::to_string(kTestRequestReadLimitMs + 1000)));
    });
    RawConnection c(service.port(H::AppServices));
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.send(bioRequest()));
    const std::string reply = c.receive(kTestRequestReadLimitMs + 4000);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
}

TEST(LoadLimitsTest, anEventStreamOutlivesTheDeadline) {
    TestService service(shortRequestDeadline);
    const std::string token =
        service.post(H::Network, "/push/register", {{"sender", "123456789012"}}).at("token");
    RawConnection stream(service.port(H::Network));
    ASSERT_TRUE(stream.connected());
    ASSERT_TRUE(stream.send("GET /push/events?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    // The greeting shows that the stream was accepted, so the wait below watches an open event
    // stream and not a refused request.
    ASSERT_NE(stream.receive(2000).find(": connected"), std::string::npos);
    std::string early;
    // Watches for 3000 ms, a second beyond the limit. Anything the server sends meanwhile is
    // collected and does not count as a close.
    EXPECT_FALSE(stream.closedWithin(kTestRequestReadLimitMs + 1000, early));
    // Staying open is not enough: the stream must also still deliver, so a message is sent after
    // the deadline and looked for on the same connection.
    EXPECT_EQ(
        service
            .post(H::Network, "/push/send",
                  {{"token", token}, {"payload", "p"}, {"badge", "1"}, {"title", "t"}, {"alert", "late"}})
            .at("status"),
        "ok");
    const std::string later = early + stream.receive(3000);
    EXPECT_NE(later.find("alert=late"), std::string::npos) << later;
}

// Descriptors for `connections` held open here and accepted by the hosts in this same process, beside the
// test's own; false when the hard limit leaves no room for them.
bool roomForConnections(int connections) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    // Both ends of each connection are in this process, hence two descriptors apiece. For 400
    // connections that makes 928 with the 128 kept for everything else.
    const rlim_t needed = static_cast<rlim_t>(2 * connections + 128);
    if (limit.rlim_cur >= needed)
        return true;
    if (limit.rlim_max < needed)
        return false;
    // Raises only the soft limit, which a process may do up to its hard limit. The higher value
    // stays in force for the rest of the program.
    limit.rlim_cur = needed;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// Far more connections than workers wait for their requests, silent or with half a request head sent:
// none of them holds a worker, so a request on a new connection is answered at once.
TEST(LoadLimitsTest, hundredsOfWaitingConnectionsDoNotDelayARequest) {
    constexpr int kSilent = 200;
    constexpr int kHalfSent = 200;
    // Too few descriptors is a property of the machine, so the test is skipped and not failed.
    if (!roomForConnections(kSilent + kHalfSent))
        GTEST_SKIP() << "the descriptor limit leaves no room for " << kSilent + kHalfSent << " connections";
    TestService service;
    // Stops in the middle of a header line, so the server can't regard the request head as
    // complete.
    const std::string head = "POST /get_bio_parse.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: ";
    std::vector<std::unique_ptr<RawConnection>> waiting;
    for (int i = 0; i < kSilent + kHalfSent; ++i) {
        waiting.push_back(std::make_unique<RawConnection>(service.port(H::AppServices)));
        ASSERT_TRUE(waiting.back()->connected()) << i;
        // The first 200 connections stay silent, the other 200 send the unfinished head.
        if (i >= kSilent) {
            ASSERT_TRUE(waiting.back()->send(head));
        }
    }
    // Every connection has been accepted and is waiting by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto start = Clock::now();
        EXPECT_EQ(service.post(H::AppServices, "/get_bio_parse.php", bioFields())["app_info"], "ready");
        // Generous for a loaded machine; a request queued behind the waiting ones waits seconds.
        EXPECT_LT(msSince(start), 1500) << "the request waited for a worker";
    }
}

TEST(LoadLimitsTest, stoppingWaitsNeitherForIdleConnectionsNorHalfSentRequests) {
    TestService service;
    RawConnection idle(service.port(H::AppServices));
    RawConnection halfSent(service.port(H::AppServices));
    ASSERT_TRUE(idle.connected() && halfSent.connected());
    const std::string request = bioRequest();
    // Half of a valid request leaves the server waiting for the rest when the stop comes.
    ASSERT_TRUE(halfSent.send(request.substr(0, request.size() / 2)));
    // Gives the server time to accept both connections and read what was sent, so the stop meets
    // them in their waiting state.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = Clock::now();
    service.hosts().stop();
    EXPECT_LT(msSince(start), 1000);
}

TEST(LoadLimitsTest, loginsAtOnceQueueForTheHashes) {
    TestService service;
    constexpr int kClients = 12;
    // The client threads add to this at the same time, hence the atomic counter.
    std::atomic<int> good{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&] {
            // Each thread uses a client of its own, so the logins go out side by side and not over
            // one shared connection.
            auto cli = service.client(H::Network, 30);
            const auto result = cli->Post("/login_artist_app.php", encodeForm(demoLogin()),
                                          "application/x-www-form-urlencoded");
            if (result && decodeForm(result->body)["return_msg"] == "all_good")
                ++good;
        });
    }
    // Joining comes before the counts are read, and also before the service and the counter that
    // the threads use by reference go away.
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(good, kClients);
    // At least one shows that the peak is recorded at all; without it the upper bound below would
    // also hold for a counter stuck at zero.
    EXPECT_GE(service.hosts().store().peakConcurrentHashes(), 1u);
    EXPECT_LE(service.hosts().store().peakConcurrentHashes(), DemoStore::kConcurrentHashes);
}

} // namespace
} // namespace demohosts::test
