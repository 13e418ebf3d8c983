#include "qt/network/QtHttpClient.h"

#include "FastSender.h"
#include "QtTestSupport.h"
#include "ResidentPeak.h"
#include "net/ServiceClient.h"
#include "platform/fake/Recorders.h"
#include "qt/QtPictureLoader.h"

#include <QNetworkReply>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <optional>

namespace {

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// Nanoseconds this thread has waited for a core, by the scheduler's own count.
long long queuedNs() {
    std::ifstream stat("/proc/thread-self/schedstat");
    long long onCpu = 0;
    long long queued = 0;
    stat >> onCpu >> queued;
    return queued;
}

// The longest time the event loop went without running a 10 ms timer, while it is alive, less the time the
// thread only waited for a core: on a busy shared machine that is no stall of the event thread.
class EventThreadWatch {
public:
    EventThreadWatch() {
        m_last.start();
        m_lastQueuedNs = queuedNs();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const long long queued = queuedNs();
            const qint64 gapMs = m_last.restart() - (queued - m_lastQueuedNs) / 1000000;
            m_lastQueuedNs = queued;
            m_longestGapMs = std::max(m_longestGapMs, gapMs);
        });
        m_timer.start(10);
    }
    qint64 longestGapMs() const { return m_longestGapMs; }

private:
    QTimer m_timer;
    QElapsedTimer m_last;
    long long m_lastQueuedNs = 0;
    qint64 m_longestGapMs = 0;
};

// Holds the event thread for a while once each reply under way has delivered its first bytes, as a long
// paint or layout does in the app: meanwhile only the reply's read buffer stands between a fast host and
// memory.
void holdOnFirstBytes(QNetworkAccessManager& manager, int holdMs) {
    for (QNetworkReply* reply : manager.findChildren<QNetworkReply*>()) {
        auto held = std::make_shared<bool>(false);
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [held, holdMs] {
            if (!*held) {
                *held = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            }
        });
    }
}

struct Seen {
    std::mutex mutex;
    std::string method;
    std::string body;
    std::string contentType;
    std::string cookie;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.routes().Post("/form", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(seen.mutex);
            seen.method = request.method;
            seen.body = request.body;
            seen.contentType = request.get_header_value("Content-Type");
            seen.cookie = request.get_header_value("Cookie");
            response.set_header("Set-Cookie", "session=abc");
            response.set_content("replyMsg=success&name=Nova%20Lark", "application/x-www-form-urlencoded");
        });
        server.routes().Get("/feed.xml", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<songs><Song id=\"1\"/></songs>", "text/xml");
        });
        server.routes().Post("/broken", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
            response.set_content("replyMsg=oops", "text/plain");
        });
        server.routes().Post("/html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><body>Not Found</body></html>", "text/html");
        });
        // Chunks for as long as the client reads, up to 4 GiB.
        server.routes().Get("/endless", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider(
                "text/plain", [this](size_t offset, httplib::DataSink& sink) {
                    static const std::string chunk(64 * 1024, 'a');
                    return !quit && offset < (std::size_t{4} << 30) && sink.write(chunk.data(), chunk.size());
                });
        });
        server.routes().Get("/sized", [](const httplib::Request& request, httplib::Response& response) {
            // Not a text type, so the server sends it uncompressed.
            response.set_content(std::string(std::stoul(request.get_param_value("bytes")), 'b'),
                                 "application/octet-stream");
        });
        // A few bytes, then nothing until the test ends.
        server.routes().Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider(
                "text/plain", [this](size_t offset, httplib::DataSink& sink) {
                    if (offset == 0) {
                        return sink.write("a=", 2);
                    }
                    for (int waitedMs = 0; !quit && waitedMs < 20000; waitedMs += 10) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                    return false;
                });
        });
        server.start();
    }
    void TearDown() override { quit = true; }

    platform::HttpResult sendAndWait(const platform::HttpRequest& request) {
        std::optional<platform::HttpResult> result;
        int calls = 0;
        bool insideSend = true;
        bool calledInsideSend = false;
        client.send(request, [&](const platform::HttpResult& r) {
            ++calls;
            calledInsideSend = calledInsideSend || insideSend;
            result = r;
        });
        insideSend = false;
        EXPECT_TRUE(qttest::waitUntil([&] { return result.has_value(); })) << "no answer for " << request.url;
        qttest::spin(50);
        EXPECT_EQ(calls, 1) << "the callback runs exactly once";
        EXPECT_FALSE(calledInsideSend);
        return result.value_or(platform::HttpResult{});
    }

    static platform::HttpRequest post(const std::string& url, const std::string& body) {
        return {platform::HttpRequest::Method::Post, url, body, "application/x-www-form-urlencoded"};
    }

    static platform::HttpRequest get(const std::string& url, platform::HttpRequest::Kind kind) {
        platform::HttpRequest request{platform::HttpRequest::Method::Get, url, "", ""};
        request.kind = kind;
        return request;
    }

    std::atomic<bool> quit{false};
    fake::RecordingLog log;
    qttest::LocalServer server;
    qtplatform::QtHttpClient client{log};
    Seen seen;
};

TEST_F(HttpClientTest, formPostArrivesWholeAndItsReplyComesBack) {
    const auto result = sendAndWait(post(server.url("/form"), "parse_var=thebio&pass=a%2Bb%2A"));
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "replyMsg=success&name=Nova%20Lark");
    EXPECT_TRUE(result.error.empty());
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "parse_var=thebio&pass=a%2Bb%2A");
    EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");
}

TEST_F(HttpClientTest, cookiesAreNeitherKeptNorSent) {
    sendAndWait(post(server.url("/form"), "a=1"));
    sendAndWait(post(server.url("/form"), "a=2"));
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.cookie, "") << "the second request carried the cookie the first reply set";
}

TEST_F(HttpClientTest, getReturnsTheBody) {
    const auto result = sendAndWait({platform::HttpRequest::Method::Get, server.url("/feed.xml"), "", ""});
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.body, "<songs><Song id=\"1\"/></songs>");
}

TEST_F(HttpClientTest, failuresReportNotOkWithAnErrorText) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const int closedPort = probe.serverPort();
    probe.close();

    struct Case {
        std::string what;
        std::string url;
        int status;
    };
    const std::vector<Case> cases = {
        {"refused connection", "http://127.0.0.1:" + std::to_string(closedPort) + "/form", 0},
        {"HTTP 500", server.url("/broken"), 500},
        {"not found", server.url("/nothing-here"), 404},
        {"file URL", "file:///etc/hostname", 0},
        {"no URL at all", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = sendAndWait(post(c.url, "a=1"));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.status, c.status);
        EXPECT_FALSE(result.error.empty());
        if (c.what == "file URL") {
            EXPECT_TRUE(result.body.empty()) << "a local file was read";
        }
    }
}

TEST_F(HttpClientTest, anEndlessReplyFailsWithoutTakingMemoryOrTheEventThread) {
    const std::size_t before = residentBytes();
    EventThreadWatch watch;
    const auto result = sendAndWait(get(server.url("/endless"), platform::HttpRequest::Kind::Form));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.body.empty());
    EXPECT_NE(result.error.find("over its limit of 1048576 bytes"), std::string::npos) << result.error;
    EXPECT_TRUE(log.contains(server.url("/endless") + " sent a reply over its limit")) << log.all();
    EXPECT_LT(residentBytes(), before + (32u << 20)) << "memory grew with the endless reply";
    EXPECT_LT(watch.longestGapMs(), 250) << "the event thread stalled";
}

// A host in another process sends endless bodies as fast as loopback takes them: every reply stops at its
// kind's limit, and memory stays near the limits of the replies under way however fast the host is. Several
// replies at once stand for a whole host that answers everything endlessly; pictures are below.
TEST_F(HttpClientTest, repliesFromAHostAsFastAsLoopbackStopAtTheirLimit) {
    using Kind = platform::HttpRequest::Kind;
    // 256 MiB a reply at most, so that a client without the limits cannot take the machine's memory.
    qttest::FastSender sender({"--budget", "268435456"});
    ASSERT_TRUE(sender.listening());
    struct Case {
        const char* what;
        Kind kind;
        int requests;
    };
    const Case cases[] = {
        {"a form reply", Kind::Form, 1},
        {"the radio feed", Kind::Feed, 1},
        {"a media reply", Kind::Media, 1},
        {"every reply of a host", Kind::Form, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t limit = platform::replyLimitOf(c.kind);
        const qttest::ResidentPeak peak;
        std::vector<std::string> errors;
        for (int i = 0; i < c.requests; ++i) {
            client.send(get(sender.url("/endless/" + std::to_string(i)), c.kind),
                        [&](const platform::HttpResult& r) { errors.push_back(r.ok ? "ok" : r.error); });
        }
        holdOnFirstBytes(client.manager(), 400);
        ASSERT_TRUE(qttest::waitUntil([&] { return errors.size() == std::size_t(c.requests); }, 30000));
        for (const std::string& error : errors) {
            EXPECT_NE(error.find("over its limit of " + std::to_string(limit) + " bytes"), std::string::npos)
                << error;
        }
        // A body as it grows up to its limit is at most twice that, while its string is copied to a larger
        // one.
        EXPECT_LT(peak.riseBytes(), 2 * limit * std::size_t(c.requests) + (64u << 20))
            << "memory ran ahead of the limit";
    }
}

// The picture loader gives up on an endless picture at the picture limit, with nothing to decode.
TEST_F(HttpClientTest, anEndlessPictureFromAFastHostLoadsNothing) {
    qttest::FastSender sender({"--budget", "268435456"});
    ASSERT_TRUE(sender.listening());
    qtplatform::QtPictureLoader loader(client, log);
    const qttest::ResidentPeak peak;
    std::optional<bool> loaded;
    loader.load(sender.url("/cover.jpg"),
                [&](std::shared_ptr<const platform::Picture> picture) { loaded = picture != nullptr; });
    holdOnFirstBytes(client.manager(), 400);
    ASSERT_TRUE(qttest::waitUntil([&] { return loaded.has_value(); }, 30000));
    EXPECT_FALSE(*loaded);
    EXPECT_TRUE(log.contains(sender.url("/cover.jpg") + " sent a reply over its limit of " +
                             std::to_string(platform::replyLimitOf(platform::HttpRequest::Kind::Picture))))
        << log.all();
    EXPECT_LT(peak.riseBytes(),
              2 * platform::replyLimitOf(platform::HttpRequest::Kind::Picture) + (64u << 20));
}

// Each kind has its own limit; a reply within it arrives whole, a larger one fails. The large media reply is
// read as it comes, so the event thread keeps answering meanwhile.
TEST_F(HttpClientTest, eachKindOfReplyHasItsLimit) {
    using Kind = platform::HttpRequest::Kind;
    struct Case {
        Kind kind;
        std::size_t bytes;
        bool ok;
    };
    const std::vector<Case> cases = {
        {Kind::Form, platform::replyLimitOf(Kind::Form), true},
        {Kind::Form, platform::replyLimitOf(Kind::Form) + 1, false},
        {Kind::Feed, 3u << 20, true},
        {Kind::Feed, platform::replyLimitOf(Kind::Feed) + 1, false},
        {Kind::Picture, platform::replyLimitOf(Kind::Picture) + 1, false},
        {Kind::Media, 50u << 20, true},
        {Kind::Media, platform::replyLimitOf(Kind::Media) + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " with " + std::to_string(c.bytes) +
                     " bytes");
        EventThreadWatch watch;
        // Only the outcome is kept: a copy of a 50 MB body here would count against the client.
        std::optional<bool> ok;
        std::size_t size = 0;
        std::string error;
        client.send(get(server.url("/sized?bytes=" + std::to_string(c.bytes)), c.kind),
                    [&](const platform::HttpResult& r) {
                        ok = r.ok;
                        size = r.body.size();
                        error = r.error;
                    });
        ASSERT_TRUE(qttest::waitUntil([&] { return ok.has_value(); }, 20000));
        EXPECT_EQ(*ok, c.ok) << error;
        EXPECT_EQ(size, c.ok ? c.bytes : 0u);
        EXPECT_LT(watch.longestGapMs(), 250) << "the event thread stalled";
    }
}

TEST_F(HttpClientTest, aStalledTransferFailsAfterTheStallTime) {
    client.setStallTimeout(std::chrono::milliseconds(300));
    QElapsedTimer elapsed;
    elapsed.start();
    std::optional<platform::HttpResult> result;
    client.send(get(server.url("/stall"), platform::HttpRequest::Kind::Feed),
                [&](const platform::HttpResult& r) { result = r; });
    ASSERT_TRUE(qttest::waitUntil([&] { return result.has_value(); }, 10000));
    EXPECT_FALSE(result->ok);
    EXPECT_NE(result->error.find("made no progress for 300 ms"), std::string::npos) << result->error;
    EXPECT_GE(elapsed.elapsed(), 300);
    EXPECT_TRUE(log.contains(server.url("/stall") + " made no progress")) << log.all();
}

// The net layer over the real client: only a 2xx form-list body reaches a handler; everything else is one
// debug-log line naming the URL.
TEST_F(HttpClientTest, serviceClientOverTheRealClientFiltersReplies) {
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    net::ServiceClient service(client, log, net::HostBaseUrls{base, base, base, base, base});

    std::string name;
    service.send(net::ServiceRequest(net::Host::AppServices, "/form").field("parse_var", "thebio"),
                 [&](const net::ReplyVariables& reply) { name = reply.get("name"); });
    ASSERT_TRUE(qttest::waitUntil([&] { return !name.empty(); }));
    EXPECT_EQ(name, "Nova Lark");

    int handled = 0;
    service.send(net::ServiceRequest(net::Host::AppServices, "/html").field("k", "secret-value"),
                 [&](const net::ReplyVariables&) { ++handled; });
    service.send(net::ServiceRequest(net::Host::AppServices, "/broken").field("k", "secret-value"),
                 [&](const net::ReplyVariables&) { ++handled; });
    ASSERT_TRUE(qttest::waitUntil([&] { return log.lines().size() >= 2; })) << log.all();
    qttest::spin(50);
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(log.contains(base + "/html answered a body that is not a form list")) << log.all();
    EXPECT_TRUE(log.contains(base + "/broken failed: HTTP status 500")) << log.all();
    EXPECT_FALSE(log.contains("secret-value"));
}

} // namespace
