/*
 * Tests push notifications, page view collection and device token reports on the network host. A
 * push test registers a sender for a token, opens an event stream with that token through
 * EventReader, and only then sends, so that the stream is there to receive. EventReader fills its
 * text on a second thread, and a mutex guards what the two threads share.
 */
#include "TestService.h"

#include "demohosts/DemoStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace demohosts::test {
namespace {

using H = HostKind;
using namespace std::chrono_literals;

// Reads an event stream on its own thread and lets the test wait, bounded, for text to arrive.
class EventReader {
public:
    EventReader(const TestService& service, const std::string& token) {
        // The service is captured by reference and must outlive the reader, so tests declare it
        // first. The token is copied, because the caller's string need not last as long as the
        // thread.
        m_thread = std::thread([this, &service, token] {
            auto cli = service.client(H::Network, 30);
            // Browsers and Qt ask for compressed replies; an event stream must still arrive as it is sent.
            const httplib::Headers headers = {{"Accept-Encoding", "gzip, deflate"}};
            // The first callback sees the headers, the second each piece of the body as it
            // arrives. Returning false from the second makes the client give up the request, which
            // is how m_quit ends the stream.
            cli->Get(("/push/events?token=" + token).c_str(), headers,
                     [this](const httplib::Response& res) {
                         std::lock_guard lock(m_mutex);
                         m_contentType = res.get_header_value("Content-Type");
                         return true;
                     },
                     [this](const char* data, std::size_t length) {
                         std::lock_guard lock(m_mutex);
                         m_text.append(data, length);
                         m_cv.notify_all();
                         return !m_quit;
                     });
            std::lock_guard lock(m_mutex);
            // Set however Get returns: the server closed the stream, the read timed out, the
            // connection failed or the reader quit.
            m_ended = true;
            m_cv.notify_all();
        });
    }
    ~EventReader() {
        {
            std::lock_guard lock(m_mutex);
            // The thread notices this only when the next piece of data comes, so the join can last
            // until then, or until the stream ends or the 30-second read timeout passes.
            m_quit = true;
        }
        if (m_thread.joinable())
            m_thread.join();
    }
    bool waitFor(const std::string& needle, std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        // The search covers everything received since the start, so text that came before the call
        // counts and returns at once. A needle must therefore differ from what earlier events
        // held.
        return m_cv.wait_for(lock, timeout, [&] { return m_text.find(needle) != std::string::npos; });
    }
    bool waitEnded(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, timeout, [&] { return m_ended; });
    }
    std::string text() {
        // Returns a copy made under the lock, as the thread may add to the original at any moment.
        std::lock_guard lock(m_mutex);
        return m_text;
    }
    std::string contentType() {
        std::lock_guard lock(m_mutex);
        return m_contentType;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::string m_text;
    std::string m_contentType;
    bool m_quit = false;
    bool m_ended = false;
    std::thread m_thread;
};

TEST(PushCollectorTest, registerThenReceiveANotificationOverServerSentEvents) {
    TestService service;
    const FormFields reg = service.post(H::Network, "/push/register", {{"sender", "000000000001"}});
    ASSERT_EQ(reg.at("status"), "ok");
    const std::string token = reg.at("token");
    ASSERT_FALSE(token.empty());

    EventReader reader(service, token);
    // Waiting for this first line makes sure the stream is open before anything is sent to the
    // token.
    ASSERT_TRUE(reader.waitFor(": connected", 5s));
    // rfind with position 0 tests for a prefix, so a charset after the type is allowed.
    EXPECT_EQ(reader.contentType().rfind("text/event-stream", 0), 0u);

    EXPECT_EQ(service
                  .post(H::Network, "/push/send",
                        {{"token", token},
                         {"payload", "{\"song\":\"Lanterns\"}"},
                         {"badge", "3"},
                         {"title", "New song"},
                         {"alert", "Lanterns + more is out"}})
                  .at("status"),
              "ok");
    ASSERT_TRUE(reader.waitFor("\n\n", 5s));
    ASSERT_TRUE(reader.waitFor("event: notification\ndata: ", 5s)) << reader.text();
    const std::string text = reader.text();
    // The event's data is a form on one line: skip the six characters of "data: " and read up to
    // the line's end. The quotes, braces, spaces and plus sign sent above must come through the
    // encoding unchanged.
    const std::size_t data = text.find("data: ") + 6;
    const FormFields fields = decodeForm(text.substr(data, text.find('\n', data) - data));
    EXPECT_EQ(fields.at("payload"), "{\"song\":\"Lanterns\"}");
    EXPECT_EQ(fields.at("badge"), "3");
    EXPECT_EQ(fields.at("title"), "New song");
    EXPECT_EQ(fields.at("alert"), "Lanterns + more is out");

    // "all=1" reaches every registered token.
    EXPECT_EQ(
        service
            .post(H::Network, "/push/send",
                  {{"all", "1"}, {"payload", "p2"}, {"badge", "0"}, {"title", "t"}, {"alert", "second"}})
            .at("status"),
        "ok");
    // The first event had another alert, so this text can only come from the second one.
    EXPECT_TRUE(reader.waitFor("alert=second", 5s)) << reader.text();

    // An open stream does not hold up shutdown.
    const auto start = std::chrono::steady_clock::now();
    service.hosts().stop();
    // The limit is far below the reader's 30-second timeout, so a stop that waited for the client
    // to give up would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_TRUE(reader.waitEnded(5s));
}

TEST(PushCollectorTest, badSenderAndUnknownTokenAreErrors) {
    TestService service;
    // The sender that registers in the test above has twelve digits. These are empty, too short,
    // twelve characters with a letter among them, and thirteen digits.
    for (const char* sender : {"", "12345", "00000000000a", "0000000000011"}) {
        const auto result = service.postRaw(H::Network, "/push/register", {{"sender", sender}});
        ASSERT_TRUE(result);
        const FormFields reply = decodeForm(result->body);
        EXPECT_EQ(reply.at("status"), "error") << sender;
        EXPECT_FALSE(reply.at("error_id").empty());
        EXPECT_FALSE(reply.at("message").empty());
    }
    const auto send = service.postRaw(H::Network, "/push/send", {{"token", "nope"}, {"payload", "x"}});
    ASSERT_TRUE(send);
    EXPECT_EQ(decodeForm(send->body).at("status"), "error");
    const auto events = service.get(H::Network, "/push/events?token=nope");
    ASSERT_TRUE(events);
    // The stream request reports an unknown token through the HTTP status, while /push/send
    // reports it in the form's status field.
    EXPECT_EQ(events->status, 404);
}

TEST(PushCollectorTest, collectorStoresPageViewsFromPostAndGet) {
    TestService service;
    EXPECT_EQ(service.post(H::Network, "/collect", {{"tid", "UA-00000000-1"}, {"cid", "c1"}, {"dp", "/myBG"}})
                  .at("status"),
              "ok");
    const auto get = service.get(H::Network, "/collect?tid=UA-00000000-1&cid=c1&dp=%2Fbackground");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 200);
    // A view without a tid is refused, and the count of two lines below shows that it was not
    // stored either.
    const auto missing = service.postRaw(H::Network, "/collect", {{"cid", "c1"}});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 400);

    const auto list = service.get(H::Network, "/collect/list");
    ASSERT_TRUE(list);
    std::vector<FormFields> lines;
    std::size_t start = 0;
    // Each view is one form on its own line. The loop relies on the last line ending with a
    // newline too, because start moves to just past the one it found.
    while (start < list->body.size()) {
        const std::size_t end = list->body.find('\n', start);
        lines.push_back(decodeForm(list->body.substr(start, end - start)));
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), 2u) << list->body;
    // The list keeps the order of arrival: the POST first, then the GET with its %2F decoded to a
    // slash.
    EXPECT_EQ(lines[0].at("dp"), "/myBG");
    EXPECT_EQ(lines[1].at("dp"), "/background");
    EXPECT_EQ(lines[1].at("tid"), "UA-00000000-1");
    EXPECT_EQ(lines[1].at("cid"), "c1");
}

TEST(PushCollectorTest, tokenReportsArriveAtTheNetworkHost) {
    TestService service;
    service.post(H::Network, "/vorl_all.php",
                 {{"sendRequest", "parse"},
                  {"memid", "1"},
                  {"red", "tok-42"},
                  {"artistname", "Nova Lark"},
                  {"art_id", "demo01"}});
    // The store is asked directly, in the same process; the value sent as "red" is the token it
    // counts.
    EXPECT_EQ(service.hosts().store().deviceTokenCount("tok-42"), 1);
}

} // namespace
} // namespace demohosts::test
