// The network module behind the platform's HTTP client, songs, push and network status: requests made while
// the runner holds it wait, and go out once it is released; a missing or foreign module fails
// each use with the reason instead of crashing.

#include "qt/NetworkModule.h"
#include "qt/ModuleHttpClient.h"
#include "qt/ModuleNetworkStatus.h"
#include "qt/ModulePushService.h"
#include "qt/ModuleSongSource.h"
#include "qt/QtDebugLog.h"

#include "QtTestSupport.h"
#include "RefusedModules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

using platform::HttpRequest;
using platform::HttpResult;

// Counts lines and not occurrences: a line that holds the text twice still adds one.
std::size_t linesWith(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

HttpRequest get(const std::string& url) {
    HttpRequest request;
    request.url = url;
    return request;
}

TEST(NetworkModuleTest, requestsSentWhileHeldWaitUnloadedAndGoOutOnRelease) {
    qttest::LocalServer server;
    // Counted from the server's worker threads.
    std::atomic<int> served{0};
    // The raw string's outer parentheses are delimiters, so the pattern is a slash and one
    // captured word. A request for "/first" is answered "body first", which lets the test tell the
    // replies apart.
    server.routes().Get(R"(/(\w+))", [&](const httplib::Request& request, httplib::Response& response) {
        ++served;
        response.set_content("body " + std::string(request.matches[1]), "text/plain");
    });
    server.start();
    // Built after start(), when the server has its port.
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port()) + "/";

    qtplatform::QtDebugLog log(false);
    qtplatform::NetworkModule module(log, ARTIST_NETWORK_MODULE_PATH);
    qtplatform::ModuleHttpClient http(module);
    // Has to come before the first send(), because an unheld module sends at once, as the fourth
    // request shows.
    module.hold();
    std::vector<std::string> answered;
    for (const char* name : {"first", "second", "third"}) {
        http.send(get(base + name), [&answered](const HttpResult& result) {
            EXPECT_TRUE(result.ok) << result.error;
            answered.push_back(result.body);
        });
    }
    // The event loop gets 200 ms to send something. Without this the two checks below would pass
    // merely because nothing had had a chance to run.
    qttest::spin(200);
    EXPECT_FALSE(module.isLoaded()) << "held, the module is not even loaded";
    EXPECT_EQ(served.load(), 0);

    module.release();
    // Loading is finished when release() returns, so no wait is needed here; the replies do need
    // one.
    ASSERT_TRUE(module.isLoaded()) << module.refusal();
    ASSERT_TRUE(qttest::waitUntil([&] { return answered.size() == 3; }));
    // Replies come in whatever order the network gives them.
    std::sort(answered.begin(), answered.end());
    EXPECT_EQ(answered, (std::vector<std::string>{"body first", "body second", "body third"}));
    // Three requests were waiting, yet a single line mentions the library: the queue shares one
    // load.
    EXPECT_EQ(linesWith(log.lines(), "Qt Network"), 1u);

    // Unheld, a request goes out at once.
    http.send(get(base + "fourth"),
              [&answered](const HttpResult& result) { answered.push_back(result.body); });
    ASSERT_TRUE(qttest::waitUntil([&] { return answered.size() == 4; }));
    // The vector was sorted earlier, but this reply is appended afterwards, so back() is the
    // fourth one.
    EXPECT_EQ(answered.back(), "body fourth");
}

TEST(NetworkModuleTest, aMissingOrForeignModuleFailsRequestsSongsAndPushWithTheReasonLoggedOnce) {
    for (const auto& c : qttest::refusedModules(ARTIST_TEST_MODULE_DIR, "network module")) {
        SCOPED_TRACE(c.file);
        // A new log and module per case start the count of refusal lines at zero, which the last
        // check of the loop relies on.
        qtplatform::QtDebugLog log(false);
        qtplatform::NetworkModule module(log, c.file);
        qtplatform::ModuleHttpClient http(module);
        qtplatform::ModuleSongSource songs(module);
        qtplatform::ModulePushService push(module, "http://127.0.0.1:9/", log);
        qtplatform::ModuleNetworkStatus status(module, log);

        std::vector<HttpResult> results;
        // The callback reads this flag by reference. A call made from within send() would still
        // see true and fail; one from the event loop sees the false set after send() returns.
        bool insideSend = true;
        http.send(get("http://127.0.0.1:9/a"), [&](const HttpResult& result) {
            EXPECT_FALSE(insideSend) << "onDone never runs inside send()";
            results.push_back(result);
        });
        insideSend = false;
        ASSERT_TRUE(qttest::waitUntil([&] { return results.size() == 1; }));
        EXPECT_FALSE(results[0].ok);
        EXPECT_NE(results[0].error.find(c.why), std::string::npos) << results[0].error;
        EXPECT_FALSE(module.isLoaded());

        // Unlike the HTTP client, a song source answers directly: a null result, with the reason
        // kept for whyNot().
        EXPECT_EQ(songs.get(QUrl("http://127.0.0.1:9/song.mp3"), 0, {}), nullptr);
        EXPECT_NE(songs.whyNot().find(c.why), std::string::npos) << songs.whyNot();

        std::string pushError;
        platform::PushEvents events;
        // Just this handler is set, as registration failure is the one outcome the test waits for.
        events.registrationFailed = [&](const std::string&, const std::string& message) {
            pushError = message;
        };
        push.start("sender", true, events);
        EXPECT_TRUE(pushError.empty()) << "failures come from the event loop";
        EXPECT_TRUE(qttest::waitUntil([&] { return !pushError.empty(); }));
        EXPECT_NE(pushError.find(c.why), std::string::npos) << pushError;
        // Nothing is asserted for the status: setting and clearing the handler on a refused module
        // has to get through without a crash.
        status.setOnReachable([] {});
        status.setOnReachable(nullptr);

        // The HTTP client, songs, push and status have all used the module by now, so one line
        // shows that later uses repeat the stored reason without logging it again.
        EXPECT_EQ(linesWith(log.lines(), "not loaded"), 1u) << "the refusal is logged once";
    }
}

} // namespace
