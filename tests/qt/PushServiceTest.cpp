#include "qt/network/QtPushService.h"

#include "QtTestSupport.h"
#include "platform/fake/Recorders.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A push provider as the desktop platform speaks to it: registration answers a token for a sender id, and the
// event stream of that token delivers one notification.
class PushServiceTest : public ::testing::Test {
protected:
    // The server gets its port in start(), so provider() is of use only after this.
    void SetUp() override {
        server.routes().Post("/push/register", [this](const httplib::Request& request,
                                                      httplib::Response& response) {
            {
                std::lock_guard lock(mutex);
                registerBody = request.body;
            }
            // A refusal is told in the body, by status=error with an id and a message; the HTTP
            // status is a success either way. The token "tok%2042" decodes to "tok 42", so a
            // client that skips decoding is caught.
            if (request.body == "sender=123456789012") {
                response.set_content("status=ok&token=tok%2042", "application/x-www-form-urlencoded");
            } else {
                response.set_content("status=error&error_id=1&message=sender%20id%20must%20be%2012%20digits",
                                     "application/x-www-form-urlencoded");
            }
        });
        server.routes().Get(
            "/push/events", [this](const httplib::Request& request, httplib::Response& response) {
                {
                    std::lock_guard lock(mutex);
                    // httplib hands over the decoded parameter, so "tok 42" arrives here only if
                    // the client encoded the space in its query.
                    streamToken = request.get_param_value("token");
                }
                // The line that begins with a colon is a comment in an event stream, and the blank
                // line ends the event. The payload %7B%22id%22%3A1%7D decodes to {"id":1}.
                response.set_content(
                    ": connected\n\nevent: notification\ndata: payload=%7B%22id%22%3A1%7D&badge=3"
                    "&title=New%20song&alert=Paper%20Moons%20is%20out\n\n",
                    "text/event-stream");
            });
        server.start();
    }

    std::string provider() const { return "http://127.0.0.1:" + std::to_string(server.port()) + "/push"; }

    // The callbacks hold this fixture, so the service they are given to must not outlive it. In
    // the tests it is a local and goes first.
    platform::PushEvents recordingEvents() {
        platform::PushEvents events;
        events.tokenRegistered = [this](const std::string& token) { tokens.push_back(token); };
        events.registrationFailed = [this](const std::string& id, const std::string& message) {
            // Joined into one string, so that a single comparison checks both id and message, as
            // in "1=sender id must be 12 digits".
            failures.push_back(id + "=" + message);
        };
        events.notificationInForeground = [this](const platform::PushNotification& n) {
            notifications.push_back(n);
        };
        return events;
    }

    qttest::LocalServer server;
    QNetworkAccessManager manager;
    fake::RecordingLog log;
    std::mutex mutex;
    // This and streamToken are written while the server handles a request, so every access takes
    // the mutex.
    std::string registerBody;
    std::string streamToken;
    // This and the two vectors below are filled by the callbacks of recordingEvents() and are not
    // covered by the mutex.
    std::vector<std::string> tokens;
    std::vector<std::string> failures;
    std::vector<platform::PushNotification> notifications;
};

TEST_F(PushServiceTest, registersWithTheSenderAndDeliversNotificationsOfItsToken) {
    qtplatform::QtPushService push(manager, provider(), log);
    ASSERT_TRUE(push.isSupported());
    push.start("123456789012", true, recordingEvents());
    // The notification is the last link of the chain, so once it is there the registration and the
    // token can be checked without more waiting.
    ASSERT_TRUE(qttest::waitUntil([&] { return !notifications.empty(); }));
    EXPECT_EQ(tokens, (std::vector<std::string>{"tok 42"}));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(registerBody, "sender=123456789012");
        EXPECT_EQ(streamToken, "tok 42");
    }
    EXPECT_EQ(notifications.front().payload, "{\"id\":1}");
    EXPECT_EQ(notifications.front().badge, "3");
    EXPECT_EQ(notifications.front().title, "New song");
    EXPECT_EQ(notifications.front().alert, "Paper Moons is out");
    EXPECT_TRUE(failures.empty());
}

TEST_F(PushServiceTest, refusedRegistrationReportsTheProvidersReason) {
    qtplatform::QtPushService push(manager, provider(), log);
    // The body becomes "sender=12", which the route above refuses with error 1.
    push.start("12", true, recordingEvents());
    ASSERT_TRUE(qttest::waitUntil([&] { return !failures.empty(); }));
    EXPECT_EQ(failures.front(), "1=sender id must be 12 digits");
    EXPECT_TRUE(tokens.empty());
}

TEST_F(PushServiceTest, unreachableProviderFailsTheRegistration) {
    // Nothing is expected to listen on port 1, so the connection itself fails and no answer comes
    // to be read.
    qtplatform::QtPushService push(manager, "http://127.0.0.1:1/push", log);
    push.start("123456789012", true, recordingEvents());
    ASSERT_TRUE(qttest::waitUntil([&] { return !failures.empty(); }));
    EXPECT_TRUE(tokens.empty());
}

// A provider that sends one endless event, or falls silent, loses its stream instead of the app's memory or a
// connection for ever.
TEST(PushServiceLimitsTest, anEndlessEventOrASilentStreamEndsTheStream) {
    // Both flags are read by the server's handlers while the test changes them, hence atomic. They
    // are declared before the server and so outlive its thread.
    std::atomic<bool> quit{false};
    std::atomic<bool> endless{true};
    qttest::LocalServer server;
    server.routes().Post("/push/register", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("status=ok&token=tok", "application/x-www-form-urlencoded");
    });
    server.routes().Get("/push/events", [&](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider(
            "text/event-stream", [&](size_t offset, httplib::DataSink& sink) {
                // The first call opens a data field, and no blank line ever follows, so the event
                // stays unfinished in both passes.
                if (offset == 0) {
                    return sink.write(": connected\n\ndata: ", 20);
                }
                if (endless) {
                    // Varied letters: a run of one letter compresses so well that the access manager's own
                    // decompression guard could end the stream first.
                    static const std::string chunk = [] {
                        std::string letters(16 * 1024, 'a');
                        // A fixed seed gives the same letters on every run; unsigned overflow
                        // wraps and is well defined. There is no line break among the letters, so
                        // the field goes on growing.
                        unsigned state = 12345;
                        for (char& c : letters) {
                            state = state * 1103515245u + 12345u;
                            c = static_cast<char>('a' + (state >> 16) % 26);
                        }
                        return letters;
                    }();
                    // Chunks are 16,384 letters, so the fifth at the latest passes 65,536 bytes.
                    // The stream ends when the client hangs up, when the test quits, or at 1 GiB.
                    return !quit && offset < (std::size_t{1} << 30) && sink.write(chunk.data(), chunk.size());
                }
                // Silent for up to 20 s, longer than the 10 s the test waits, so the service has
                // to give up first. Short sleeps let quit end it early.
                for (int waitedMs = 0; !quit && waitedMs < 20000; waitedMs += 10) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                return false;
            });
    });
    server.start();
    const std::string provider = "http://127.0.0.1:" + std::to_string(server.port()) + "/push";

    for (const bool sendForEver : {true, false}) {
        SCOPED_TRACE(sendForEver ? "endless event" : "silent stream");
        // Set before the service starts, because the stream handler reads it. Manager, log and
        // service are new in each pass, so the first pass's lines cannot satisfy the second.
        endless = sendForEver;
        QNetworkAccessManager manager;
        fake::RecordingLog log;
        qtplatform::QtPushService push(manager, provider, log);
        if (!sendForEver) {
            push.setSilenceTimeout(300);
        }
        // No callback is set, so the log is the only sign of what happened.
        push.start("123456789012", false, {});
        const std::string expected =
            sendForEver ? "an event passed 65536 bytes" : "the notification stream was silent for 300 ms";
        EXPECT_TRUE(qttest::waitUntil([&] { return log.contains(expected); }, 10000)) << log.all();
        EXPECT_TRUE(qttest::waitUntil([&] { return log.contains("notification stream ended"); }, 5000))
            << log.all();
    }
    // Releases a handler that still waits, so that stopping the server does not have to sit out
    // its 20 s.
    quit = true;
}

TEST_F(PushServiceTest, withoutAProviderPushIsUnsupported) {
    // An empty address means that no provider is configured.
    qtplatform::QtPushService push(manager, "", log);
    EXPECT_FALSE(push.isSupported());
}

} // namespace
