/*
 * Checks the stream player and the channel player from the profile reply until they are left. A
 * reply to /get_swf.php with ads_flash=ready gives the server's address and, for the channel, part
 * of the stream name; the player then moves to frame 2, connects, and puts up its surface once the
 * connection succeeds. A dropped connection is tried again after growing delays, and the channel
 * also polls /chk_brk.php for a break that hands over to the advert. Tests move time by advancing
 * the fake clock, so the order of replies, advances and taps decides the outcome.
 */
#include "LiveFixture.h"

#include "AppConfig.h"

#include <map>
#include <string>
#include <vector>

namespace {

using Fields = std::map<std::string, std::string>;

class LivePlayersTest : public LiveFixture {};

struct NameCase {
    const char* label;
    bool channel;
    const char* profile;
    const char* expectedAddress;
    const char* expectedName;
};

class LivePlayerNames : public LivePlayersTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(LivePlayerNames, playTheirStreamOnTheServerOfTheProfileAsItCame) {
    const NameCase& c = GetParam();
    reachMenu();
    // These two keys make the stream's name, QOR + summer + 57. The channel's name does not use
    // them and takes Band from the profile's artname instead.
    shared().set(identity::keys::Global_nam, "summer");
    shared().set(identity::keys::GlobalUsername3_A, "57");
    c.channel ? showChannel() : showStreamPlayer();
    stage::Clip* player = c.channel ? channel() : streamPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(fake.liveStreams.latest(), nullptr) << "no connection before the profile";

    ASSERT_TRUE(fake.http.pendingFor("/get_swf.php"));
    EXPECT_EQ(fake.http.pendingFor("/get_swf.php")->fields, (Fields{{"parse_var", "swfff"}}));
    fake.http.respondTo("/get_swf.php", c.profile);
    ASSERT_EQ(player->currentFrame(), 2);
    fake::FakeLiveConnection* connection = fake.liveStreams.latest();
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->address(), c.expectedAddress);
    EXPECT_EQ(connection->encoding(), platform::ObjectEncoding::Amf0);
    EXPECT_EQ(surfaceOf(player), nullptr) << "no surface before the connection succeeds";

    // Published after the connection is asked for but before the clock moves, so the stream is
    // there when the player starts to play it.
    fake.liveStreams.publish(c.expectedName);
    fake.clock.advance(50);
    ASSERT_NE(connection->stream(), nullptr);
    EXPECT_EQ(connection->stream()->namesPlayed(), std::vector<std::string>{c.expectedName});
    EXPECT_EQ(connection->stream()->bufferTimeSeconds(), 5);
    stage::VideoSurface* surface = surfaceOf(player);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->scaling(), stage::VideoSurface::Scaling::Fill);
    auto* waiting = dynamic_cast<stage::Clip*>(player->child("waiting"));
    ASSERT_NE(waiting, nullptr);
    EXPECT_FALSE(waiting->visible() || waiting->isPlaying())
        << "the waiting indicator stops under the stream";
    const stage::DisplayObject* area = player->child("stream_area");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(surface->x(), area->x());
    EXPECT_EQ(surface->y(), area->y());
    EXPECT_EQ(surface->width(), area->width());
    EXPECT_EQ(surface->height(), area->height());

    fake.clock.advance(500);
    EXPECT_EQ(surface->player().state(), platform::VideoState::Playing);
    EXPECT_EQ(surface->player().source(), std::string(c.expectedAddress) + " " + c.expectedName);
    ASSERT_NE(viewOf(player), nullptr);
    EXPECT_NE(viewOf(player)->peekFrame(), nullptr);
    EXPECT_TRUE(fake.log.contains("NetConnection.Connect.Success"));
    EXPECT_TRUE(fake.log.contains("NetStream.Play.Start"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LivePlayerNames,
    ::testing::Values(NameCase{"stream", false, "ads_flash=ready&artname=Band&theserver=stream.test%2Flive",
                               "rtmp://stream.test/live", "QORsummer57"},
                      NameCase{"channel", true, "ads_flash=ready&artname=Band&theserver=stream.test%2Flive",
                               "rtmp://stream.test/live", "QORBand"},
                      NameCase{"serverWithPortAndSlash", false,
                               "ads_flash=ready&artname=Band&theserver=%20stream.test%3A1936%2Flive%2F",
                               "rtmp:// stream.test:1936/live/", "QORsummer57"}),
    [](const ::testing::TestParamInfo<NameCase>& param) { return std::string(param.param.label); });

TEST_F(LivePlayersTest, aProfileThatIsNotReadyLeavesThePlayerWaitingWithItsBackButtonWorking) {
    reachMenu();
    showStreamPlayer();
    fake.http.respondTo("/get_swf.php", "ads_flash=no&theserver=stream.test%2Flive");
    EXPECT_EQ(streamPlayer()->currentFrame(), 1);
    EXPECT_EQ(fake.liveStreams.latest(), nullptr);
    // Stops are compared with a count taken just before the tap, because getting here may already
    // have stopped sound.
    const int stops = fake.sound.stopCount();
    tap(std::string(kStreamPlayer) + "/bbback");
    EXPECT_EQ(hub().currentFrame(), 1) << "the view's frame 4 leads out of the live section";
    EXPECT_EQ(fake.sound.stopCount(), stops + 1);
}

// The empty answer is the case where the connection request gets no reply; the other two are
// refusals. In all three the stream object is never made, and so neither is a surface.
TEST_F(LivePlayersTest, aConnectionThatNeverSucceedsShowsNoSurfaceAndTheBackButtonClosesIt) {
    for (const std::string answer : {"", "NetConnection.Connect.Failed", "NetConnection.Connect.Rejected"}) {
        SCOPED_TRACE(answer.empty() ? "no answer" : answer);
        fake.liveStreams.answerConnectsWith(answer);
        // The fake log lives on from round to round, so a status is counted against its number
        // before the round.
        const std::size_t logged = answer.empty() ? 0 : fake.log.count(answer);
        reachMenu();
        showChannel();
        fake.http.respondTo("/get_swf.php", kProfile);
        fake::FakeLiveConnection* connection = fake.liveStreams.latest();
        ASSERT_NE(connection, nullptr);
        fake.clock.advance(10'000);
        EXPECT_EQ(surfaceOf(channel()), nullptr);
        EXPECT_EQ(connection->stream(), nullptr);
        if (!answer.empty()) {
            EXPECT_EQ(fake.log.count(answer), logged + 1) << "statuses go to the debug log";
        }
        tap(std::string(kChannel) + "/bbback");
        EXPECT_EQ(info()->currentFrame(), 4) << "the channel hands back to the advert frame";
        EXPECT_EQ(fake.liveStreams.latest(), nullptr) << "the connection is gone";
        app.reset();
    }
}

// Nothing is published here, so the play request ends in NetStream.Play.StreamNotFound; the player
// logs it and keeps its surface.
TEST_F(LivePlayersTest, streamStatusesAndErrorsAreLoggedOnlyAndTheStreamStaysOnScreen) {
    reachMenu();
    showStreamPlayer();
    fake.http.respondTo("/get_swf.php", kProfile);
    fake.clock.advance(50);
    fake::FakeLiveConnection* connection = fake.liveStreams.latest();
    ASSERT_NE(connection->stream(), nullptr);
    fake.clock.advance(100);
    EXPECT_TRUE(fake.log.contains("NetStream.Play.StreamNotFound"));
    // The three events fall 10, 20 and 30 ms into the next 100 ms advance, with the close last, so
    // both errors arrive while the connection is still open.
    connection->stream()->errorAfter(10, "bad picture");
    connection->errorAfter(20, "server call onFoo unanswered");
    connection->goAwayAfter(30);
    fake.clock.advance(100);
    EXPECT_TRUE(fake.log.contains("stream error: bad picture"));
    EXPECT_TRUE(fake.log.contains("connection error: server call onFoo unanswered"));
    EXPECT_TRUE(fake.log.contains("NetConnection.Connect.Closed"));
    EXPECT_EQ(streamPlayer()->currentFrame(), 2) << "no status but success is acted on";
    EXPECT_NE(surfaceOf(streamPlayer()), nullptr);
    tap(std::string(kStreamPlayer) + "/bbback");
    EXPECT_EQ(hub().currentFrame(), 1);
}

TEST_F(LivePlayersTest, theBackButtonClosesSurfaceStreamAndConnectionAndStopsSound) {
    reachMenu();
    shared().set(identity::keys::Global_nam, "summer");
    fake.liveStreams.publish("QORsummerdemo01");
    showStreamPlayer();
    fake.http.respondTo("/get_swf.php", kProfile);
    fake.clock.advance(500);
    ASSERT_NE(surfaceOf(streamPlayer()), nullptr);
    const int stops = fake.sound.stopCount();
    tap(std::string(kStreamPlayer) + "/bbback");
    EXPECT_EQ(fake.sound.stopCount(), stops + 1);
    EXPECT_TRUE(fake.liveStreams.connections().empty());
    EXPECT_EQ(hub().currentFrame(), 1);
}

// Counted from the drop, the notice appears at once, the first try goes out at 1000 ms and fails,
// and the second goes out 2000 ms after it, at 3000 ms. The advances of 10, 1000, 1900 and 100 ms
// read the number of tries at 1010, 2910 and 3010 ms, so asked + 1 still holds at 2910 and asked +
// 2 at 3010.
TEST_F(LivePlayersTest, aDroppedConnectionIsMadeAgainWithABackOffOverTheLastPicture) {
    for (const bool isChannel : {false, true}) {
        reachMenu();
        shared().set(identity::keys::Global_nam, "summer");
        // GlobalUsername3_A is not set by this test, so the stream's name ends in the value the
        // app already holds there, demo01.
        fake.liveStreams.publish("QORsummerdemo01");
        fake.liveStreams.publish("QORBand");
        fake.liveStreams.answerConnectsWith("NetConnection.Connect.Success");
        isChannel ? showChannel() : showStreamPlayer();
        stage::Clip* player = isChannel ? channel() : streamPlayer();
        const std::string label = isChannel ? "channel" : "stream";
        fake.http.respondTo("/get_swf.php", kProfile);
        fake.clock.advance(500);
        ASSERT_NE(viewOf(player), nullptr) << label;
        ASSERT_NE(viewOf(player)->peekFrame(), nullptr) << label;
        const std::size_t asked = fake.liveStreams.addressesAsked().size();
        EXPECT_EQ(player->textOf("reconnect_txt"), "") << label;

        // The server goes away and stays away for the first try.
        fake.liveStreams.answerConnectsWith("NetConnection.Connect.Failed", 0);
        fake.liveStreams.latest()->goAwayAfter(0);
        fake.clock.advance(10);
        EXPECT_EQ(player->textOf("reconnect_txt"), "Reconnecting…") << label;
        ASSERT_NE(viewOf(player), nullptr) << label;
        EXPECT_NE(viewOf(player)->peekFrame(), nullptr) << label << ": the last picture stays";
        fake.clock.advance(1000);
        EXPECT_EQ(fake.liveStreams.addressesAsked().size(), asked + 1) << label << ": a try after 1 s";
        // The answer changes after the failed try and before the next one, so the second try
        // succeeds.
        fake.liveStreams.answerConnectsWith("NetConnection.Connect.Success");
        fake.clock.advance(1900);
        EXPECT_EQ(fake.liveStreams.addressesAsked().size(), asked + 1) << label << ": the next 2 s later";
        fake.clock.advance(100);
        EXPECT_EQ(fake.liveStreams.addressesAsked().size(), asked + 2) << label;
        fake.clock.advance(500);
        EXPECT_EQ(player->textOf("reconnect_txt"), "") << label;
        EXPECT_EQ(player->currentFrame(), 2) << label;
        EXPECT_EQ(fake.liveStreams.connections().size(), 1u) << label << ": the dropped one is released";
        ASSERT_NE(viewOf(player), nullptr) << label;
        EXPECT_EQ(viewOf(player)->state(), platform::VideoState::Playing) << label;
        EXPECT_TRUE(fake.log.contains("reconnecting in 1000 ms")) << label;

        // Leaving ends the tries.
        fake.liveStreams.latest()->goAwayAfter(0);
        // These 10 ms let the drop arrive, so a try is already due when the player is left; a
        // minute without a new address shows that it was called off.
        fake.clock.advance(10);
        tap(std::string(isChannel ? kChannel : kStreamPlayer) + "/bbback");
        const std::size_t afterLeaving = fake.liveStreams.addressesAsked().size();
        fake.clock.advance(60'000);
        EXPECT_EQ(fake.liveStreams.addressesAsked().size(), afterLeaving) << label;
    }
}

class ChannelBreakTest : public LivePlayersTest {
protected:
    // Leaves the channel on frame 2 with its first break check sent and unanswered. The clock has
    // not moved since the profile reply, so the connection is asked for but not yet open; a test
    // that needs it open must advance first.
    void playChannel() {
        reachMenu();
        fake.liveStreams.publish("QORBand");
        showChannel();
        fake.http.respondTo("/get_swf.php", kProfile);
        ASSERT_EQ(channel()->currentFrame(), 2);
    }
    std::size_t checks() { return fake.http.countSentTo("/chk_brk.php"); }
};

TEST_F(ChannelBreakTest, firstCheckGoesOutBeforeTheConnectionThenOneEveryThreeSeconds) {
    reachMenu();
    fake.liveStreams.publish("QORBand");
    showChannel();
    EXPECT_EQ(checks(), 0u) << "no check while waiting for the profile";
    fake.http.respondTo("/get_swf.php", kProfile);
    // No time has passed since the profile reply, so this check belongs to the player's start and
    // not to the three-second cycle.
    ASSERT_EQ(checks(), 1u);
    EXPECT_EQ(fake.http.sentTo("/chk_brk.php").front().fields,
              (Fields{{"requester", "BR_THROU"}, {"art_id", config::kArtistId}}));
    EXPECT_EQ(fake.liveStreams.addressesAsked().size(), 1u);
    EXPECT_FALSE(fake.liveStreams.latest()->isConnected())
        << "the check went out before the connection opened";

    std::vector<std::string> shown;
    std::vector<std::size_t> sentAt;
    for (int second = 1; second <= 7; ++second) {
        fake.clock.advance(1000);
        shown.push_back(textAt(std::string(kChannel) + "/timer_txt"));
        sentAt.push_back(checks());
    }
    // timer_txt counts the seconds of the cycle and starts again at 1 after 3. A check goes out
    // when it reaches 3, so the total rises from 1 to 2 at second 3 and to 3 at second 6.
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "2", "3", "1", "2", "3", "1"}));
    EXPECT_EQ(sentAt, (std::vector<std::size_t>{1, 1, 2, 2, 2, 3, 3})) << "checks do not wait for replies";
}

TEST_F(ChannelBreakTest, aReplyOtherThanReaddyPlaysOn) {
    playChannel();
    for (const char* body : {"st_BREK=no", "st_BREK=ready", "msg=readdy"}) {
        fake.http.respondTo("/chk_brk.php", body);
    }
    fake.http.failTo("/chk_brk.php");
    fake.clock.advance(6000);
    EXPECT_EQ(channel()->currentFrame(), 2);
    EXPECT_NE(surfaceOf(channel()), nullptr);
}

TEST_F(ChannelBreakTest, severalReaddyRepliesInFlightMoveTheHostOnce) {
    playChannel();
    // Checks go out at 0, 3 and 6 s, so three are waiting at 6.5 s.
    fake.clock.advance(6500);
    ASSERT_EQ(checks(), 3u);
    const std::size_t adverts = fake.http.countSentTo("/ads_video.php");
    const int stops = fake.sound.stopCount();
    std::size_t answered = 0;
    // respondTo() returns false once no check is waiting, which ends the loop. The first reply
    // already closes the player, so the other two reach a host that has moved on and must not
    // enter the advert again.
    while (fake.http.respondTo("/chk_brk.php", "st_BREK=readdy")) {
        ++answered;
    }
    EXPECT_EQ(answered, 3u);
    EXPECT_EQ(info()->currentFrame(), 4);
    EXPECT_EQ(fake.http.countSentTo("/ads_video.php"), adverts + 1) << "the advert frame was entered once";
    EXPECT_EQ(fake.sound.stopCount(), stops + 1);
    EXPECT_TRUE(fake.liveStreams.connections().empty());
}

// With no answer to the connect request, the break has to end the player without help from an open
// connection.
TEST_F(ChannelBreakTest, aBreakBeforeTheConnectionOpensStillEndsThePlayer) {
    fake.liveStreams.answerConnectsWith("");
    playChannel();
    fake.http.respondTo("/chk_brk.php", "st_BREK=readdy");
    EXPECT_EQ(info()->currentFrame(), 4);
    EXPECT_TRUE(fake.liveStreams.connections().empty());
}

TEST_F(ChannelBreakTest, noChecksAfterLeavingByTheBackButton) {
    playChannel();
    fake.clock.advance(3500);
    tap(std::string(kChannel) + "/bbback");
    ASSERT_EQ(info()->currentFrame(), 4);
    // By 3.5 s two checks are out, and ten more seconds would bring three more if the cycle went
    // on after leaving.
    const std::size_t before = checks();
    fake.http.respondTo("/chk_brk.php", "st_BREK=readdy"); // a late reply changes nothing
    fake.clock.advance(10'000);
    EXPECT_EQ(checks(), before);
    EXPECT_EQ(info()->currentFrame(), 4);
}

TEST_F(ChannelBreakTest, aBreakRunsTheAdvertAndTheChannelComesBackAfterIt) {
    playChannel();
    fake.clock.advance(200);
    fake.http.respondTo("/chk_brk.php", "st_BREK=readdy");
    ASSERT_EQ(info()->currentFrame(), 4);
    fake.http.respondTo(
        "/ads_video.php",
        "msg=yes&breif=Ad&theurl=http%3A%2F%2Fadv.test&vidds=http%3A%2F%2Fv.test%2Fa.mp4&dur=2");
    // dur=2 keeps the advert up for two seconds; then the host goes on from frame 4 to frame 5,
    // the channel.
    fake.clock.advance(2000);
    ASSERT_EQ(info()->currentFrame(), 5);
    ASSERT_NE(channel(), nullptr);
    EXPECT_EQ(channel()->currentFrame(), 1) << "a fresh player";
    fake.http.respondTo("/get_swf.php", kProfile);
    // The one check of the first player was answered above, so a waiting one can come only from
    // the new player.
    EXPECT_TRUE(fake.http.pendingFor("/chk_brk.php")) << "a fresh break-check cycle";
    fake.clock.advance(500);
    EXPECT_NE(surfaceOf(channel()), nullptr);
}

} // namespace
