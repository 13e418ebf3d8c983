/*
 * Follows a video advert from its request to its end: the reply fills the texts and loads the
 * video, a countdown in whole seconds runs on the fake clock, and the screen then jumps to a
 * label. The end, the back button and the missing advert each have a label of their own, so
 * currentLabel() tells which action ran. Time moves when a test advances the clock, which lets the
 * tests place a tick to the millisecond.
 */
#include "AdsFixture.h"

#include "ads/VideoAdvert.h"
#include "platform/stage/VideoSurface.h"

#include <string>
#include <vector>

namespace {

TEST(VideoAdvertCountdownTest, durCountsItsWholeSecondsAndAtLeastOne) {
    // Whitespace around the number is accepted, but a trailing letter as in "5s" makes the text
    // count as no number, which gives 1. Fractions are cut: 2.7 gives 2, and 0.5 would give 0 but
    // is raised to 1. 1e12 does not fit an int and stops at 2147483647.
    const struct {
        const char* dur;
        int seconds;
    } cases[] = {
        {"10", 10}, {"1", 1},  {" 4\n", 4}, {"2.7", 2}, {"0.5", 1}, {"", 1},
        {"0", 1},   {"-3", 1}, {"abc", 1},  {"5s", 1},  {"nan", 1}, {"1e12", 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ads::VideoAdvert::countdownSeconds(c.dur), c.seconds) << "dur \"" << c.dur << "\"";
    }
}

// A screen that runs an advert as the live section does: the advert on frame 4, the channel on 5, the way
// out on 6; no advert leads back to the start.
class AdvertScreen : public stage::Clip {
public:
    // The labels have to exist in kAdvertLayout. removeVideoAtEnd is why the countdown test
    // expects no player to be left after the jump.
    AdvertScreen()
        : advert(*this, {.endLabel = "channel",
                         .backLabel = "out",
                         .noAdvertLabel = "start",
                         .removeVideoAtEnd = true}) {
        // Runs on entering frame 4, so each gotoAndStop("advert") from another frame starts a new
        // showing with its own request.
        onFrame(4, [this] {
            stop();
            advert.begin();
        });
    }
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }
    ads::VideoAdvert advert;
};

// The controls the advert works with are on frame 4 alone and go when it is left. long_txt starts
// as "--", which shows that no tick has written to it yet.
const char* kAdvertLayout = R"(
clip AdvertScreen frames=6
label 1 start
label 4 advert
label 5 channel
label 6 out
text art_id frames=all at=0,0 size=10,10 text="demo01"
video myVideo_1 frames=4 at=0,100 size=480,300
text vid_bio frames=4 at=0,420 size=400,40
text thelink frames=4 at=0,470 size=400,20
text long_txt frames=4 at=0,500 size=100,40 text="--"
button vidbtn frames=4 at=0,600 size=100,40
button adback frames=4 at=200,600 size=100,40
)";

class VideoAdvertTest : public AdsFixture {
protected:
    void SetUp() override {
        registry.add<AdvertScreen>("AdvertScreen");
        addLayout(kAdvertLayout);
        screen = static_cast<AdvertScreen*>(start("AdvertScreen"));
        screen->gotoAndStop("advert");
    }
    // Answers the newest advert request, the one of the showing on screen.
    void answer(const std::string& dur) {
        const auto pending = fake.http.pending();
        ASSERT_FALSE(pending.empty());
        ASSERT_EQ(pending.back().path(), "/ads_video.php");
        // dur is appended as it stands, so callers must pass text that needs no form encoding.
        ASSERT_TRUE(
            fake.http.respond(pending.back().id, "msg=yes&breif=Big+sale&theurl=http%3A%2F%2Fadv.test&vidds="
                                                 "http%3A%2F%2Fads.test%2Fv.mp4&dur=" +
                                                     dur));
    }
    std::string countdown() { return screen->textOf("long_txt"); }
    AdvertScreen* screen = nullptr;
};

TEST_F(VideoAdvertTest, replyFillsTheAdvertAndItsLinkBeforeTheVideoLoads) {
    auto request = fake.http.pendingFor("/ads_video.php");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->fields, (std::map<std::string, std::string>{{"requester", "Pondwick_1"}}));
    answer("10");
    EXPECT_EQ(screen->textOf("vid_bio"), "Big sale");
    EXPECT_EQ(screen->textOf("thelink"), "http://adv.test");
    auto* video = screen->video("myVideo_1");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->player().source(), "http://ads.test/v.mp4");
    EXPECT_EQ(video->player().state(), platform::VideoState::Loading)
        << "it plays from the moment it has a source";
    EXPECT_EQ(video->skinColour(), 0u);
    EXPECT_DOUBLE_EQ(video->skinAlpha(), 0.5);
    // The layout lists the video before the texts and buttons, so it can be last just by having
    // been moved. It ends at y 400 and so does not cover vidbtn at y 600, which is tapped below.
    EXPECT_EQ(screen->children().back().get(), video) << "brought to the front";
    EXPECT_EQ(countdown(), "--") << "before the first tick the layout's text";
    ASSERT_TRUE(tap(screen->button("vidbtn")));
    EXPECT_EQ(fake.browser.urls(), std::vector<std::string>{"http://adv.test"});
}

TEST_F(VideoAdvertTest, countdownShowsSecondsLeftAndRunsTheEndActionAtZero) {
    answer("10");
    // With dur 10 the first tick comes a full second after the reply and shows 9; the ninth shows
    // 1, and the tenth runs the end action.
    fake.clock.advance(1000);
    EXPECT_EQ(countdown(), "9");
    fake.clock.advance(8000);
    EXPECT_EQ(countdown(), "1");
    EXPECT_EQ(screen->currentLabel(), "advert");
    fake.clock.advance(1000);
    EXPECT_EQ(screen->currentLabel(), "channel");
    EXPECT_TRUE(fake.video.players().empty()) << "the video went";
    EXPECT_FALSE(screen->advert.isCountingDown());
}

TEST_F(VideoAdvertTest, oneSecondOrAnOddDurEndsAfterOneTick) {
    for (const char* dur : {"1", "", "0", "-4", "0.25", "soon"}) {
        // Leaving and entering again gives each dur a fresh showing, because the round before
        // ended on the channel label.
        screen->gotoAndStop("start");
        screen->gotoAndStop("advert");
        answer(dur);
        // One millisecond short of the first tick nothing may have happened yet; the next
        // millisecond completes the one-second countdown.
        fake.clock.advance(999);
        EXPECT_EQ(screen->currentLabel(), "advert") << dur;
        fake.clock.advance(1);
        EXPECT_EQ(screen->currentLabel(), "channel") << dur;
        EXPECT_FALSE(screen->advert.isCountingDown()) << dur;
    }
}

TEST_F(VideoAdvertTest, backStopsTheCountdownTheVideoAndAllSound) {
    answer("10");
    fake.clock.advance(3000);
    ASSERT_TRUE(tap(screen->button("adback")));
    EXPECT_EQ(screen->currentLabel(), "out");
    EXPECT_EQ(fake.sound.stopCount(), 1);
    EXPECT_TRUE(fake.video.players().empty());
    EXPECT_FALSE(screen->advert.isCountingDown());
    // 7 seconds were left when back was tapped, so 20 more would have reached the end action if
    // the countdown were still running.
    fake.clock.advance(20000);
    EXPECT_EQ(screen->currentLabel(), "out") << "the end action never runs";
}

TEST_F(VideoAdvertTest, backWorksBeforeAnyReply) {
    // No reply has come, so the button must be working from begin() on; otherwise an unanswered
    // advert would hold the fan on this frame.
    ASSERT_TRUE(tap(screen->button("adback")));
    EXPECT_EQ(screen->currentLabel(), "out");
    EXPECT_EQ(fake.sound.stopCount(), 1);
}

TEST_F(VideoAdvertTest, emptyMsgRunsTheNoAdvertActionAndOtherRepliesNothing) {
    // A msg that is neither "yes" nor empty must start no countdown even though it has a dur; 5
    // seconds would have been enough for 3.
    fake.http.respondTo("/ads_video.php", "msg=no&dur=3");
    fake.clock.advance(5000);
    EXPECT_EQ(screen->currentLabel(), "advert");
    EXPECT_EQ(countdown(), "--");
    screen->gotoAndStop("start");
    screen->gotoAndStop("advert");
    fake.http.respondTo("/ads_video.php", "msg=&dur=3");
    EXPECT_EQ(screen->currentLabel(), "start");
}

TEST_F(VideoAdvertTest, replyAfterTheFanLeftTheAdvertFrameDoesNothing) {
    screen->gotoAndStop("out");
    // The request is still pending after the frame was left, so the reply does arrive and has to
    // be ignored. A countdown of 2 would have ended within the 5 seconds that follow.
    answer("2");
    fake.clock.advance(5000);
    EXPECT_EQ(screen->currentLabel(), "out");
    EXPECT_TRUE(fake.browser.opened().empty());
}

TEST_F(VideoAdvertTest, leavingDuringTheCountdownStopsIt) {
    answer("3");
    fake.clock.advance(1000);
    screen->gotoAndStop("start");
    // Two seconds were left, so a countdown still running would have moved the screen to channel
    // by now.
    fake.clock.advance(5000);
    EXPECT_EQ(screen->currentLabel(), "start") << "a tick for a left showing moves nothing";
    EXPECT_FALSE(screen->advert.isCountingDown());
}

} // namespace
