#include "qt/QtHttpClient.h"

#include "QtTestSupport.h"
#include "net/ServiceClient.h"
#include "platform/fake/Recorders.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

namespace {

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
        server.start();
    }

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

    qttest::LocalServer server;
    qtplatform::QtHttpClient client;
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

// The net layer over the real client: only a 2xx form-list body reaches a handler; everything else is one
// debug-log line naming the URL.
TEST_F(HttpClientTest, serviceClientOverTheRealClientFiltersReplies) {
    fake::RecordingLog log;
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
