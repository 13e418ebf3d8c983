/*
 * Checks how the service client notices that its hosts are lost, probes for their return and then
 * repeats what may be repeated. A request that gets no answer marks the hosts lost and starts
 * probes with growing delays; the first probe answered ends the loss, asks waiting reads again and
 * runs waiters. The tests play the other side by hand: they move a virtual clock, then fail or
 * answer what is pending. The next delay starts when a probe has failed, so a test that stays in
 * the lost state must fail its probes as they go out.
 */
#include "net/HostsReachability.h"
#include "net/ServiceClient.h"
#include "platform/fake/FakeHttp.h"
#include "platform/fake/FakeNetworkStatus.h"
#include "platform/fake/Recorders.h"
#include "platform/fake/VirtualClock.h"
#include "platform/stage/Clip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kProbePath = "/company_copyright.php";

net::HostBaseUrls testHosts() {
    return {"http://apps.test", "http://company.test", "http://network.test", "http://ads.test",
            "http://radio.test"};
}

// The members are public because the case table in one test reaches them through a ReconnectTest
// reference, which protected access would not allow from the derived test class.
class ReconnectTest : public ::testing::Test {
public:
    ReconnectTest() {
        client.watchReachability(
            clock, network,
            net::ServiceRequest(net::Host::Company, kProbePath).field("post_code", "newyear"));
    }

    // Moves time on and fails every probe that went out, as a host that is still down does.
    void failProbesFor(int ms) {
        // Small steps matter: one big jump would leave the first probe pending and the later ones
        // unsent. With 3,000 ms after a fresh loss, the probes at 1 s and 3 s both go out and
        // fail.
        for (int step = 0; step < ms; step += 100) {
            clock.advance(100);
            while (http.failTo(kProbePath)) {
            }
        }
    }
    std::size_t probes() const { return http.countSentTo(kProbePath); }
    // Moves time on to the next probe, wherever the back-off stands, and answers it: the hosts are back.
    bool answerNextProbe() {
        // The longest delay is 15 s, so the loop gives up after that; the result is then false
        // because nothing is pending to answer.
        for (int waitedMs = 0; waitedMs <= 15000 && !http.pendingFor(kProbePath); waitedMs += 100) {
            clock.advance(100);
        }
        return http.respondTo(kProbePath, "ads_flash=ready");
    }

    void sendRead(const stage::CallbackScope& scope) {
        // mayRepeat() is what lets the client ask this again after a loss; the post below goes
        // without it.
        client.send(net::ServiceRequest(net::Host::AppServices, "/one_app_display.php")
                        .mayRepeat()
                        .field("parse_var", "app_display"),
                    scope, [this](const net::ReplyVariables&) { ++readsHandled; });
    }
    void sendPost(const stage::CallbackScope& scope) {
        client.send(net::ServiceRequest(net::Host::Network, "/make_comm.php").field("comm", "hello"), scope,
                    [](const net::ReplyVariables&) {});
    }

    fake::VirtualClock clock;
    fake::FakeHttp http;
    fake::FakeNetworkStatus network;
    fake::RecordingLog log;
    // Declared after the fakes it refers to, so it is built after them and destroyed before them.
    net::ServiceClient client{http, log, testHosts()};
    std::shared_ptr<stage::Clip> screen = std::make_shared<stage::Clip>();
    int readsHandled = 0;
};

TEST(HostsReachabilityTest, probeDelaysDoubleUpToFifteenSeconds) {
    // The delay is 1,000 ms doubled per attempt. The fifth would be 16,000, so the cap of 15,000
    // takes over there.
    const std::vector<int> expected = {1000, 2000, 4000, 8000, 15000, 15000, 15000};
    for (std::size_t attempt = 0; attempt < expected.size(); ++attempt) {
        EXPECT_EQ(net::HostsReachability::probeDelayMs(static_cast<int>(attempt)), expected[attempt])
            << attempt;
    }
}

TEST_F(ReconnectTest, nothingIsProbedWhileTheHostsAnswer) {
    sendRead(stage::CallbackScope::ofClip(*screen));
    http.respondTo("/one_app_display.php", "app_display=ready");
    clock.advance(60'000);
    EXPECT_EQ(probes(), 0u);
    EXPECT_EQ(http.sent().size(), 1u);
}

TEST_F(ReconnectTest, probesBackOffWhileTheHostsStayDownAndStopOnTheFirstSuccess) {
    sendRead(stage::CallbackScope::ofClip(*screen));
    http.failTo("/one_app_display.php");
    EXPECT_TRUE(client.activity().unreachable());

    // Probes at 1, 3, 7, 15, 30, 45 s after the loss: each interval starts when the one before has failed.
    const std::vector<std::pair<int, std::size_t>> probesBy = {
        {999, 0}, {1000, 1}, {2999, 1}, {3000, 2}, {7000, 3}, {15000, 4}, {29999, 4}, {30000, 5}, {45000, 6}};
    int now = 0;
    for (const auto& [atMs, count] : probesBy) {
        // The table holds times since the loss, so the clock moves by the difference, such as
        // 1,999 ms from 1,000 to 2,999.
        clock.advance(atMs - now);
        now = atMs;
        EXPECT_EQ(probes(), count) << "at " << atMs << " ms";
        // Failing comes after counting and before the clock moves again, so the next delay starts
        // at exactly this time.
        while (http.failTo(kProbePath)) {
        }
    }

    clock.advance(15000);
    ASSERT_EQ(probes(), 7u);
    ASSERT_TRUE(http.respondTo(kProbePath, "ads_flash=ready"));
    EXPECT_FALSE(client.activity().unreachable()) << "the banner goes on the first success";
    EXPECT_FALSE(client.hostsLost());
    clock.advance(120'000);
    EXPECT_EQ(probes(), 7u) << "no probe once the hosts answer";
}

TEST_F(ReconnectTest, aLossSoonAfterAReturnGoesOnWithTheBackOff) {
    // The probe's host answers while the one a screen waits for stays down.
    std::vector<std::int64_t> probedAtMs;
    auto loseAndReturn = [&] {
        sendRead(stage::CallbackScope::ofClip(*screen));
        http.failTo("/one_app_display.php");
        const std::size_t before = probes();
        while (probes() == before) {
            clock.advance(100);
        }
        probedAtMs.push_back(clock.monotonicMs());
        http.respondTo(kProbePath, "ads_flash=ready");
    };
    for (int round = 0; round < 6; ++round) {
        loseAndReturn();
    }
    // Each round loses the hosts again at the moment of the last return, so the gap between two
    // probes is the delay itself. Six rounds give five gaps, and the first delay of 1,000 ms is
    // not among them.
    std::vector<std::int64_t> waits;
    for (std::size_t i = 1; i < probedAtMs.size(); ++i) {
        waits.push_back(probedAtMs[i] - probedAtMs[i - 1]);
    }
    EXPECT_EQ(waits, (std::vector<std::int64_t>{2000, 4000, 8000, 15000, 15000}));

    // Long after the last return, a loss starts the back-off again.
    http.forgetSent();
    clock.advance(net::HostsReachability::kRelapseMs);
    sendRead(stage::CallbackScope::ofClip(*screen));
    http.failTo("/one_app_display.php");
    clock.advance(1000);
    EXPECT_EQ(probes(), 1u);
}

TEST_F(ReconnectTest, theSystemsNetworkReturnProbesAtOnce) {
    sendRead(stage::CallbackScope::ofClip(*screen));
    network.becomeUnreachable();
    http.failTo("/one_app_display.php");
    failProbesFor(3000); // two probes, the next one due 4 s later
    ASSERT_EQ(probes(), 2u);
    // By the back-off the third probe is due at 7 s; it goes out here at 3 s, without the clock
    // moving.
    network.becomeReachable();
    EXPECT_EQ(probes(), 3u);
    http.respondTo(kProbePath, "ads_flash=ready");
    EXPECT_FALSE(client.hostsLost());
}

// Watching costs the real app a backend loaded from the system, so nobody watches while the hosts answer.
TEST_F(ReconnectTest, theSystemsNetworkIsWatchedOnlyWhileTheHostsAreLost) {
    sendRead(stage::CallbackScope::ofClip(*screen));
    http.respondTo("/one_app_display.php", "app_display=ready");
    EXPECT_FALSE(network.isWatched()) << "before any loss";

    sendRead(stage::CallbackScope::ofClip(*screen));
    network.becomeUnreachable();
    http.failTo("/one_app_display.php");
    EXPECT_TRUE(network.isWatched()) << "while lost";
    network.becomeReachable();
    ASSERT_EQ(probes(), 1u);
    http.respondTo(kProbePath, "ads_flash=ready");
    EXPECT_FALSE(network.isWatched()) << "once back";

    // The next loss watches again.
    sendRead(stage::CallbackScope::ofClip(*screen));
    network.becomeUnreachable();
    http.failTo("/one_app_display.php");
    network.becomeReachable();
    // No time passes in this test, so both probes come from the network's return and not from the
    // back-off. The second shows that watching resumed.
    EXPECT_EQ(probes(), 2u);
}

TEST_F(ReconnectTest, aReadThatGotNoAnswerIsAskedAgainOncePerReturn) {
    sendRead(stage::CallbackScope::ofClip(*screen));
    http.failTo("/one_app_display.php");
    failProbesFor(3000);
    EXPECT_EQ(http.countSentTo("/one_app_display.php"), 1u)
        << "nothing is asked again while the hosts are down";

    // Two probes have failed by 3 s, so the next is due 4 s later.
    clock.advance(4000);
    http.respondTo(kProbePath, "ads_flash=ready");
    ASSERT_EQ(http.countSentTo("/one_app_display.php"), 2u);
    EXPECT_EQ(http.sentTo("/one_app_display.php").back().field("parse_var"), "app_display");

    // It fails again: it waits for the next return, and is asked once more then.
    http.failTo("/one_app_display.php");
    answerNextProbe();
    ASSERT_EQ(http.countSentTo("/one_app_display.php"), 3u);
    http.respondTo("/one_app_display.php", "app_display=ready");
    // Two of the three requests failed, and a failure does not reach the reply handler.
    EXPECT_EQ(readsHandled, 1);

    // A later return has nothing left to ask.
    sendPost(stage::CallbackScope::ofClip(*screen));
    http.failTo("/make_comm.php");
    answerNextProbe();
    EXPECT_EQ(http.countSentTo("/one_app_display.php"), 3u);
}

TEST_F(ReconnectTest, onlyReadsThatGotNoAnswerAndWhoseScreenStillShowsAreAskedAgain) {
    struct Case {
        const char* what;
        std::function<void(ReconnectTest&)> sendAndFail;
        const char* path;
    };
    const std::vector<Case> cases = {
        {"a post is never sent twice",
         [](ReconnectTest& t) {
             t.sendPost(stage::CallbackScope::ofClip(*t.screen));
             t.http.failTo("/make_comm.php");
         },
         "/make_comm.php"},
        {"a read whose screen has gone",
         [](ReconnectTest& t) {
             auto gone = std::make_shared<stage::Clip>();
             t.sendRead(stage::CallbackScope::ofClip(*gone));
             // The scope must not keep the clip alive: the read is still pending when its screen
             // goes.
             gone.reset();
             t.http.failTo("/one_app_display.php");
         },
         "/one_app_display.php"},
        {"a read the host answered with an error",
         [](ReconnectTest& t) {
             // Status 500 is an answer, so the read is not asked again, yet it still sets off a
             // probe, which the loop below requires of each case.
             t.sendRead(stage::CallbackScope::ofClip(*t.screen));
             t.http.respondTo("/one_app_display.php", "", 500);
         },
         "/one_app_display.php"},
        {"a read sent without a scope",
         [](ReconnectTest& t) {
             t.client.send(net::ServiceRequest(net::Host::AppServices, "/one_app_display.php").mayRepeat(),
                           [](const net::ReplyVariables&) {});
             t.http.failTo("/one_app_display.php");
         },
         "/one_app_display.php"},
    };
    for (const auto& c : cases) {
        // Clears the log, so a count of 1 means this case's own request and no repeat after the
        // return.
        http.forgetSent();
        c.sendAndFail(*this);
        ASSERT_TRUE(answerNextProbe()) << c.what;
        EXPECT_EQ(http.countSentTo(c.path), 1u) << c.what;
    }
}

TEST_F(ReconnectTest, aReadAskedOverAndOverWhileTheHostsAreLostIsAskedOnceOnTheirReturnPerScreen) {
    auto other = std::make_shared<stage::Clip>();
    for (int refresh = 0; refresh < 4; ++refresh) {
        sendRead(stage::CallbackScope::ofClip(*screen));
        http.failTo("/one_app_display.php");
    }
    sendRead(stage::CallbackScope::ofClip(*other));
    http.failTo("/one_app_display.php");
    // Stops 100 ms short of the first probe. The five reads are then cleared from the log, so the
    // count below holds repeats alone: four from one screen become one, and the other screen adds
    // its own.
    failProbesFor(900);
    http.forgetSent();
    clock.advance(100);
    http.respondTo(kProbePath, "ads_flash=ready");
    EXPECT_EQ(http.countSentTo("/one_app_display.php"), 2u) << "one for each screen";
}

TEST_F(ReconnectTest, aFeedFetchedUnderAScopeIsAskedAgain) {
    std::string body;
    // A fetch takes a whole address and is not marked with mayRepeat() here; it is asked again all
    // the same.
    client.fetch("http://radio.test/feed.xml", stage::CallbackScope::ofClip(*screen),
                 [&body](const std::string& got) { body = got; });
    http.failTo("/feed.xml");
    answerNextProbe();
    ASSERT_TRUE(http.respondTo("/feed.xml", "<songs/>"));
    EXPECT_EQ(body, "<songs/>");
}

TEST_F(ReconnectTest, aFailedPostReachesItsFailureHandlerOnlyWhileItsScopeLives) {
    int failed = 0;
    // The reply handler stays empty, so the counter moves on failures alone.
    auto send = [&](const stage::CallbackScope& scope) {
        client.send(
            net::ServiceRequest(net::Host::Network, "/make_comm.php"), scope,
            [](const net::ReplyVariables&) {}, [&failed] { ++failed; });
    };
    send(stage::CallbackScope::ofClip(*screen));
    http.failTo("/make_comm.php");
    EXPECT_EQ(failed, 1);
    send(stage::CallbackScope::ofClip(*screen));
    http.respondTo("/make_comm.php", "<html>not a form</html>");
    EXPECT_EQ(failed, 2) << "a body that is not a reply is a failure too";
    send(stage::CallbackScope::ofClip(*screen));
    http.respondTo("/make_comm.php", "result=ok");
    EXPECT_EQ(failed, 2);
    auto gone = std::make_shared<stage::Clip>();
    send(stage::CallbackScope::ofClip(*gone));
    gone.reset();
    http.failTo("/make_comm.php");
    EXPECT_EQ(failed, 2);
}

TEST_F(ReconnectTest, aWaiterThatFoundTheHostsLostStartsTheProbingAndRunsOnceOnTheReturn) {
    int back = 0;
    // No request has failed in this test, so the final argument, true, is what makes the client
    // count the hosts as lost and begin probing.
    client.whenHostsBack(
        stage::CallbackScope::ofClip(*screen), [&back] { ++back; }, true);
    EXPECT_TRUE(client.hostsLost());
    EXPECT_TRUE(client.activity().unreachable());
    // One probe fails at 1 s and the second is due 2 s later, which is the step taken next.
    failProbesFor(1000);
    clock.advance(2000);
    http.respondTo(kProbePath, "ads_flash=ready");
    EXPECT_EQ(back, 1);
    http.failTo("/nothing"); // no effect: nothing pending
    sendPost(stage::CallbackScope::ofClip(*screen));
    http.failTo("/make_comm.php");
    answerNextProbe();
    EXPECT_EQ(back, 1) << "a waiter runs once";
}

} // namespace
