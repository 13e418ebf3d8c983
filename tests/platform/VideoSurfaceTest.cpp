#include "StageFixture.h"

namespace {

using platform::VideoState;

class VideoSurfaceTest : public StageFixture {
protected:
    void SetUp() override {
        addLayout("clip Screen frames=2\nvideo clipvid frames=1 at=40,100 size=400,240\n");
        root = start("Screen");
        ASSERT_NE(root, nullptr);
        surface = root->video("clipvid");
        ASSERT_NE(surface, nullptr);
        player = fake.video.latest();
        ASSERT_NE(player, nullptr);
    }
    // A tap at a point of the surface, in its own coordinates.
    void tapAt(stage::Point local) {
        const stage::Point global{surface->globalPosition().x + local.x,
                                  surface->globalPosition().y + local.y};
        theStage().pointerDown(global);
        theStage().pointerUp(global);
    }
    stage::Clip* root = nullptr;
    stage::VideoSurface* surface = nullptr;
    fake::FakeVideoPlayer* player = nullptr;
};

TEST_F(VideoSurfaceTest, layoutVideoHoldsAPlayerThatPlaysOnTheClockUntilItsEnd) {
    surface->setSource("http://ads.test/v.mp4");
    EXPECT_EQ(player->state(), VideoState::Loading);
    player->finishLoading(1000);
    EXPECT_EQ(player->state(), VideoState::Playing);
    ASSERT_NE(player->currentFrame(), nullptr);
    fake.clock.advance(500);
    EXPECT_EQ(player->positionMs(), 500);
    EXPECT_DOUBLE_EQ(surface->playedFraction(), 0.5);
    fake.clock.advance(2000);
    EXPECT_EQ(player->state(), VideoState::Ended);
    EXPECT_EQ(player->positionMs(), 1000);
}

TEST_F(VideoSurfaceTest, controlBarPausesSeeksAndMutes) {
    surface->setSource("http://ads.test/v.mp4");
    player->finishLoading(10000);
    player->bufferTo(0.4);
    EXPECT_DOUBLE_EQ(surface->bufferedFraction(), 0.4);

    const auto pause = surface->playPauseArea().centre();
    tapAt(pause);
    EXPECT_EQ(player->state(), VideoState::Paused);
    fake.clock.advance(1000);
    EXPECT_EQ(player->positionMs(), 0) << "paused: time passes, the video does not";
    tapAt(pause);
    EXPECT_EQ(player->state(), VideoState::Playing);

    const auto bar = surface->seekArea();
    tapAt({bar.x + bar.width * 0.75, bar.y + bar.height / 2});
    EXPECT_EQ(player->positionMs(), 7500);
    EXPECT_EQ(player->state(), VideoState::Playing) << "a tap on the seek bar does not pause";

    tapAt(surface->muteArea().centre());
    EXPECT_TRUE(player->isMuted());
    tapAt({200, 50});
    EXPECT_EQ(player->state(), VideoState::Playing) << "a tap on the picture itself changes nothing";
    EXPECT_TRUE(player->isMuted());
}

TEST_F(VideoSurfaceTest, leavingTheFrameStopsAndReleasesThePlayer) {
    surface->setSource("http://ads.test/v.mp4");
    player->finishLoading(10000);
    const std::size_t timersWhilePlaying = fake.clock.activeTimers();
    root->gotoAndStop(2);
    EXPECT_TRUE(fake.video.players().empty());
    EXPECT_LT(fake.clock.activeTimers(), timersWhilePlaying) << "no playback timer left behind";
}

TEST_F(VideoSurfaceTest, failedSourceIsLoggedAndLeavesAnEmptyArea) {
    surface->setSource("http://ads.test/missing.mp4");
    player->failLoading("404");
    EXPECT_EQ(player->state(), VideoState::Failed);
    EXPECT_EQ(player->currentFrame(), nullptr);
    EXPECT_TRUE(fake.log.contains("video 'clipvid' failed: 404"));
    player->play();
    EXPECT_EQ(player->state(), VideoState::Failed);
}

} // namespace
