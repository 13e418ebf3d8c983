#include "StageFixture.h"

#include <string>
#include <vector>

namespace {

// A looping title as the hub has one: its first frame reads what it shows, the other 23 show the same.
class LoopingTitle : public stage::Clip {
public:
    LoopingTitle() {
        onFrame(1, [this] { ++passes; });
    }
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }
    int passes = 0;
};

class QuietFramesTest : public StageFixture {
protected:
    void SetUp() override {
        registry.add<LoopingTitle>("LoopingTitle");
        addLayout(R"(
clip Root frames=1
clip title frames=all at=0,0 class=LoopingTitle
clip still frames=all at=0,100 class=Still
)");
        addLayout("clip LoopingTitle frames=24 autoplay\ntext name frames=all at=0,0 size=100,20\n",
                  "t.layout");
        addLayout("clip Still frames=24 autoplay\nrect - frames=all at=0,0 size=10,10 fill=#ffffff\n",
                  "s.layout");
    }
    void startRoot() {
        root = start("Root");
        ASSERT_NE(root, nullptr);
        title = static_cast<LoopingTitle*>(root->clip("title"));
        still = root->clip("still");
        ASSERT_TRUE(title && still);
    }
    stage::Clip* root = nullptr;
    LoopingTitle* title = nullptr;
    stage::Clip* still = nullptr;
};

TEST_F(QuietFramesTest, aLoopOfFramesAllAlikeSetsNoTimerYetReadsAsIfEveryFrameHadBeenShown) {
    startRoot();
    title->stop();
    const std::uint64_t firings = fake.clock.firings();
    EXPECT_EQ(fake.clock.activeTimers(), 0u);

    stepFrames(10);
    EXPECT_EQ(fake.clock.firings(), firings) << "nothing woke the app";
    EXPECT_EQ(still->currentFrame(), 11);
    EXPECT_EQ(title->currentFrame(), 1) << "a stopped clip stays";

    // A showing scope taken now ends with the next frame, as when each frame was shown.
    const stage::CallbackScope showing = still->whileShowing();
    EXPECT_TRUE(showing.isLive());
    stepFrames(1);
    EXPECT_FALSE(showing.isLive());
    EXPECT_EQ(still->currentFrame(), 12);

    still->stop();
    stepFrames(30);
    EXPECT_EQ(still->currentFrame(), 12) << "stopped where it had got to";
    still->play();
    stepFrames(14);
    EXPECT_EQ(still->currentFrame(), 2) << "played on from there, round the loop";
    EXPECT_EQ(fake.clock.firings(), firings);
}

// The same frames and set-ups whether the clock sleeps through the quiet frames or is woken for each by a
// frame tick, which is how every frame was shown before.
TEST_F(QuietFramesTest, aLoopWithOneSetUpWakesOncePerPassAndShowsWhatEveryFrameWouldHave) {
    struct Case {
        int frames;
        int passes;
        int frame;
    };
    const Case cases[] = {{1, 1, 2},   {22, 1, 23}, {23, 1, 24},  {24, 2, 1},   {25, 2, 2},
                          {71, 3, 24}, {72, 4, 1},  {240, 11, 1}, {250, 11, 11}};
    for (const Case& c : cases) {
        for (const bool everyFrame : {false, true}) {
            startRoot();
            stage::FrameTick tick;
            if (everyFrame) {
                tick = theStage().subscribeFrameTick([](const stage::FrameTime&) {});
            }
            const std::uint64_t firings = fake.clock.firings();
            stepFrames(c.frames);
            SCOPED_TRACE(std::to_string(c.frames) + " frames, woken " +
                         (everyFrame ? "every frame" : "when due"));
            EXPECT_EQ(title->passes, c.passes);
            EXPECT_EQ(title->currentFrame(), c.frame);
            EXPECT_EQ(still->currentFrame(), c.frames % 24 + 1);
            if (!everyFrame) {
                EXPECT_EQ(fake.clock.firings() - firings, static_cast<std::uint64_t>(c.passes - 1));
            }
            tick.reset(); // a tick's handle goes before its clock
            stageUnderTest.reset();
        }
    }
}

TEST_F(QuietFramesTest, aMoveOrANewSetUpWhileTheClockSleepsIsKeptToTheFrame) {
    startRoot();
    stepFrames(30);
    ASSERT_EQ(title->currentFrame(), 7);
    ASSERT_EQ(title->passes, 2);

    // A set-up added now for frame 10 runs three frames on.
    int tenth = 0;
    title->onFrame(10, [&] { ++tenth; });
    stepFrames(2);
    EXPECT_EQ(tenth, 0);
    stepFrames(1);
    EXPECT_EQ(tenth, 1);
    EXPECT_EQ(title->currentFrame(), 10);

    // Sent near the end of its loop, it reads again four frames later, not a whole pass later.
    title->gotoAndPlay(21);
    stepFrames(3);
    EXPECT_EQ(title->passes, 2);
    stepFrames(1);
    EXPECT_EQ(title->passes, 3);
    EXPECT_EQ(title->currentFrame(), 1);

    // A child that lives only for this showing goes with the next frame.
    auto child = std::make_shared<stage::Clip>();
    title->addChild(child, stage::ChildLifetime::Showing);
    stepFrames(1);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(title->currentFrame(), 2);
}

} // namespace
