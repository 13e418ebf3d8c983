/*
 * Exercises a video surface that a layout puts on the stage, together with its player and its
 * control bar. SetUp builds the bar from the shipped layouts, enters the screen and keeps plain
 * pointers to the clip, the surface and the fake player. Tests then act by pointer, by key or
 * through the surface's player, steer loading on the fake, and read the outcome from the player's
 * state and from which bar parts are shown. Leaving frame 1 releases the surface and its player,
 * so the kept pointers must not be used after that.
 */
#include "StageFixture.h"

#include "platform/stage/VideoSurface.h"

#include <fstream>
#include <sstream>

namespace {

using platform::VideoState;

// Reads a layout from the directory named by the build, so the bar under test is the one the app
// ships. A file that cannot be opened gives an empty string, with no error raised here.
std::string shippedLayout(const std::string& fileName) {
    std::ifstream in(std::string(ARTIST_LAYOUTS_DIR) + "/" + fileName);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class VideoSurfaceTest : public StageFixture {
protected:
    void SetUp() override {
        addLayout(shippedLayout("VideoControlBar.layout"), "VideoControlBar.layout");
        addLayout(shippedLayout("VideoBuffering.layout"), "VideoBuffering.layout");
        // The video lives on frame 1 of two, so going to frame 2 is how a test takes it off the
        // stage.
        addLayout("clip Screen frames=2\nvideo clipvid frames=1 at=40,100 size=400,240\n");
        root = start("Screen");
        ASSERT_NE(root, nullptr);
        surface = root->video("clipvid");
        ASSERT_NE(surface, nullptr);
        // The surface gets its player when it is built, before a source is set, so the newest fake
        // player belongs to clipvid.
        player = fake.video.latest();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(surface->controlBar(), nullptr);
    }
    // A missing part is reported as a failure, and the surface is returned in its place, so
    // callers always hold a valid reference and the test can run on to its other checks.
    stage::DisplayObject& part(const std::string& name) {
        stage::DisplayObject* found = surface->controlBar()->child(name);
        EXPECT_NE(found, nullptr) << name;
        return found ? *found : *surface;
    }
    void tap(const std::string& name) { EXPECT_TRUE(fake::tap(theStage(), part(name))) << name; }
    // A tap at a point of the surface, in its own coordinates.
    void tapAt(stage::Point local) {
        const stage::Point global{surface->globalPosition().x + local.x,
                                  surface->globalPosition().y + local.y};
        theStage().pointerDown(global);
        theStage().pointerUp(global);
    }
    bool shown(const std::string& name) { return part(name).isShown(); }

    stage::Clip* root = nullptr;
    stage::VideoSurface* surface = nullptr;
    fake::FakeVideoPlayer* player = nullptr;
};

TEST_F(VideoSurfaceTest, layoutVideoHoldsAPlayerThatPlaysOnTheClockUntilItsEnd) {
    surface->setSource("http://ads.test/v.mp4");
    EXPECT_EQ(player->state(), VideoState::Loading);
    // The argument is the video's length in milliseconds. Nothing calls play(): the video starts
    // by itself once it has loaded.
    player->finishLoading(1000);
    EXPECT_EQ(player->state(), VideoState::Playing);
    ASSERT_NE(player->currentFrame(), nullptr);
    fake.clock.advance(500);
    EXPECT_EQ(player->positionMs(), 500);
    EXPECT_DOUBLE_EQ(surface->playedFraction(), 0.5);
    // 2500 ms have now passed for a video of 1000, and the position stays at the end instead of
    // running on.
    fake.clock.advance(2000);
    EXPECT_EQ(player->state(), VideoState::Ended);
    EXPECT_EQ(player->positionMs(), 1000);
    EXPECT_TRUE(shown("play_btn")) << "an ended video offers to play again";
}

TEST_F(VideoSurfaceTest, theBarLiesAlongTheBottomAtTheVideosWidth) {
    stage::Clip& bar = *surface->controlBar();
    EXPECT_EQ(bar.path(), "Screen/clipvid/VideoControlBar");
    // The bar is 32 high and ends at the surface's bottom edge, which puts its top at 208.
    EXPECT_DOUBLE_EQ(bar.y(), 240 - 32);
    // Laid out for 480: the track loses 80 and what lies right of it moves 80 left.
    EXPECT_DOUBLE_EQ(part("bar_bg").width(), 400);
    EXPECT_DOUBLE_EQ(part("seek_track").width(), 356 - 80);
    EXPECT_DOUBLE_EQ(part("mute_btn").x(), 444 - 80);
    EXPECT_DOUBLE_EQ(part("play_btn").x(), 4);
    // The surface starts at 40 and is 400 wide, so the button may not reach beyond 440 on the
    // stage.
    EXPECT_TRUE(part("mute_btn").globalBounds().x + part("mute_btn").width() <= 40 + 400);

    surface->setSkinBackground(0x000000, 0.5);
    // The colour is given without alpha and stored fully opaque; the transparency is kept apart,
    // in the opacity.
    EXPECT_EQ(part("bar_bg").art().fill, 0xff000000u);
    EXPECT_DOUBLE_EQ(part("bar_bg").art().opacity, 0.5);
}

TEST_F(VideoSurfaceTest, controlBarPausesSeeksAndMutes) {
    surface->setSource("http://ads.test/v.mp4");
    player->finishLoading(10000);
    player->bufferTo(0.4);
    // The track is 276 wide here, so 40 percent buffered makes a bar of 110.4.
    EXPECT_DOUBLE_EQ(part("seek_buffered").width(), part("seek_track").width() * 0.4);
    EXPECT_TRUE(shown("pause_btn"));
    EXPECT_FALSE(shown("play_btn"));

    tap("pause_btn");
    EXPECT_EQ(player->state(), VideoState::Paused);
    EXPECT_TRUE(shown("play_btn"));
    fake.clock.advance(1000);
    EXPECT_EQ(player->positionMs(), 0) << "paused: time passes, the video does not";
    tap("play_btn");
    EXPECT_EQ(player->state(), VideoState::Playing);

    // Pointer positions are in stage coordinates, so the track is measured there and not within
    // the bar. Three quarters along it in a video of 10,000 ms is 7500.
    const stage::Rect track = part("seek_track").globalBounds();
    theStage().pointerDown({track.x + track.width * 0.75, track.y + 1});
    theStage().pointerUp({track.x + track.width * 0.75, track.y + 1});
    EXPECT_EQ(player->positionMs(), 7500);
    EXPECT_EQ(player->state(), VideoState::Playing) << "a tap on the seek bar does not pause";
    EXPECT_DOUBLE_EQ(part("seek_played").width(), part("seek_track").width() * 0.75);

    // A drag along the track moves the bar, even when it leaves the track; the video seeks once, where the
    // drag ends, since a seek may hold the real player's pipeline.
    theStage().pointerDown({track.x + track.width * 0.5, track.y});
    theStage().pointerMove({track.x + track.width * 0.25, track.y - 40});
    EXPECT_EQ(player->positionMs(), 7500) << "no seek while the drag lasts";
    EXPECT_DOUBLE_EQ(part("seek_played").width(), part("seek_track").width() * 0.25);
    // The place of the release counts, not that of the last move: 0.2 of 10,000 is 2000, where the
    // move had shown 0.25. Being 40 above the track does not cancel the drag.
    theStage().pointerUp({track.x + track.width * 0.2, track.y - 40});
    EXPECT_EQ(player->positionMs(), 2000);

    tap("mute_btn");
    EXPECT_TRUE(player->isMuted());
    EXPECT_TRUE(shown("unmute_btn"));
    EXPECT_FALSE(shown("mute_btn"));
    // Row 50 is far above the bar, whose top is at 208, so this lands on the picture.
    tapAt({200, 50});
    EXPECT_EQ(player->state(), VideoState::Playing) << "a tap on the picture itself changes nothing";
    EXPECT_TRUE(player->isMuted());
    tap("unmute_btn");
    EXPECT_FALSE(player->isMuted());
}

TEST_F(VideoSurfaceTest, theKeyboardWalksTheBarsShownButtonsAndPressesThem) {
    surface->setSource("http://ads.test/v.mp4");
    player->finishLoading(10000);
    auto tab = [this] {
        theStage().keyDown(stage::Stage::kTabKey);
        return theStage().focused();
    };
    // While the video plays unmuted, play_btn and unmute_btn are hidden and the walk passes over
    // them, which leaves two stops.
    EXPECT_EQ(tab(), &part("pause_btn"));
    EXPECT_EQ(tab(), &part("mute_btn"));
    EXPECT_EQ(tab(), &part("pause_btn")) << "round again";

    theStage().keyDown(stage::Stage::kEnterKey);
    EXPECT_EQ(player->state(), VideoState::Paused);
    // Enter hid pause_btn while it had the focus. The walk goes on from its place, so the next
    // stop is play_btn and not mute_btn.
    EXPECT_EQ(tab(), &part("play_btn")) << "the button shown in place of the pressed one";
}

TEST_F(VideoSurfaceTest, spacePausesAndPlaysTheVideoWhereverTheFocusIs) {
    surface->setSource("http://ads.test/v.mp4");
    player->finishLoading(10000);
    ASSERT_EQ(player->state(), VideoState::Playing);
    theStage().keyDown(stage::Stage::kSpaceKey);
    EXPECT_EQ(player->state(), VideoState::Paused);
    // Space would normally press a focused button; here the video takes it first.
    theStage().setFocus(&part("mute_btn"));
    theStage().keyDown(stage::Stage::kSpaceKey);
    EXPECT_EQ(player->state(), VideoState::Playing);
    EXPECT_FALSE(player->isMuted()) << "the focused mute button was not pressed";
}

TEST_F(VideoSurfaceTest, whatTheLogicDoesThroughTheSurfaceShowsOnTheBarAtOnce) {
    surface->setSource("http://ads.test/v.mp4");
    player->finishLoading(10000);
    // These calls go through the surface's player, as the app's logic would make them. No frame or
    // clock step comes before the checks, so the bar must be up to date when each call returns.
    surface->player().pause();
    EXPECT_TRUE(shown("play_btn"));
    surface->player().setMuted(true);
    EXPECT_TRUE(shown("unmute_btn"));
    surface->player().seek(5000);
    EXPECT_DOUBLE_EQ(part("seek_played").width(), part("seek_track").width() * 0.5);
    surface->player().play();
    EXPECT_TRUE(shown("pause_btn"));
}

TEST_F(VideoSurfaceTest, theBufferingIndicatorShowsOnlyWhileTheVideoLoads) {
    stage::Clip* buffering = surface->controlBar()->clip("buffering");
    ASSERT_NE(buffering, nullptr);
    EXPECT_FALSE(buffering->isShown());
    EXPECT_FALSE(buffering->isPlaying()) << "a hidden indicator keeps no frame clock running";

    surface->setSource("http://ads.test/v.mp4");
    EXPECT_TRUE(buffering->isShown());
    EXPECT_TRUE(buffering->isPlaying());
    // Compared for a change and not for the next number, so the check also holds when the
    // indicator wraps round to its first frame.
    const int firstFrame = buffering->currentFrame();
    stepFrames(1);
    EXPECT_NE(buffering->currentFrame(), firstFrame) << "it goes round";

    player->finishLoading(10000);
    EXPECT_FALSE(buffering->isShown());
    EXPECT_FALSE(buffering->isPlaying());
}

TEST_F(VideoSurfaceTest, leavingTheFrameStopsAndReleasesThePlayer) {
    surface->setSource("http://ads.test/v.mp4");
    player->finishLoading(10000);
    // Compared with the count during playback, not with zero, so other timers of the stage do not
    // matter here.
    const std::size_t timersWhilePlaying = fake.clock.activeTimers();
    root->gotoAndStop(2);
    EXPECT_TRUE(fake.video.players().empty());
    EXPECT_LT(fake.clock.activeTimers(), timersWhilePlaying) << "no playback timer left behind";
}

// Drawing searches the stage for a covering picture only while some surface is on it.
TEST_F(VideoSurfaceTest, theStageShowsVideoOnlyWhileASurfaceIsOnIt) {
    EXPECT_TRUE(theStage().showsVideo());
    root->gotoAndStop(2);
    EXPECT_FALSE(theStage().showsVideo()) << "the surface left with its frame";
    root->gotoAndStop(1);
    EXPECT_TRUE(theStage().showsVideo()) << "a new surface came with the frame";
    // The surface is looked up again because the one from SetUp left with its frame. Holding a
    // share keeps it alive through the removal, so the stage must notice that it left and cannot
    // rely on its destruction.
    std::shared_ptr<stage::DisplayObject> kept = root->video("clipvid")->shared_from_this();
    root->removeChild(kept.get());
    EXPECT_FALSE(theStage().showsVideo()) << "removed, though still alive";
}

TEST_F(VideoSurfaceTest, failedSourceIsLoggedAndLeavesAnEmptyArea) {
    surface->setSource("http://ads.test/missing.mp4");
    player->failLoading("404");
    EXPECT_EQ(player->state(), VideoState::Failed);
    EXPECT_EQ(player->currentFrame(), nullptr);
    EXPECT_TRUE(fake.log.contains("video 'clipvid' failed: 404"));
    EXPECT_FALSE(surface->controlBar()->clip("buffering")->isShown());
    // Play does not revive a failed video; the state stays Failed.
    player->play();
    EXPECT_EQ(player->state(), VideoState::Failed);
}

// A body without the bar's layout shows its videos bare, and says nothing about it.
TEST(VideoSurfaceWithoutBarTest, aVideoOfABodyWithoutTheBarLayoutHasNoBar) {
    // The platform, the layouts and the registry are declared before the stage that is built on
    // them, so they are destroyed after it.
    fake::FakePlatform fake;
    stage::LayoutLibrary layouts;
    layouts.add("clip Screen\nvideo clipvid at=0,0 size=400,240\n", "Screen.layout");
    stage::ClipRegistry registry;
    stage::Stage theStage(fake.platform(), layouts, registry);
    stage::Clip* root = theStage.setRoot("Screen");
    ASSERT_NE(root, nullptr);
    stage::VideoSurface* surface = root->video("clipvid");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->controlBar(), nullptr);
    EXPECT_TRUE(fake.log.lines().empty());
    surface->setSource("http://ads.test/v.mp4");
    fake.video.latest()->finishLoading(1000);
    EXPECT_EQ(surface->player().state(), VideoState::Playing);
}

} // namespace
