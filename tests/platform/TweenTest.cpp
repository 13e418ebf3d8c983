/*
 * Checks motion on the stage's frame clock, from the bare easing curves through number and
 * rectangle tweens to a panel that opens while its clip plays. Time comes from the fixture's fake
 * clock, which the tests advance by frames or by milliseconds, so the value due at a frame can be
 * computed and compared. The last test destroys a stage with tweens still running and checks that
 * their shared frame timer goes too.
 */
#include "StageFixture.h"

#include "platform/stage/PanelMotion.h"
#include "platform/stage/Tween.h"

#include <cmath>
#include <vector>

namespace {

class TweenTest : public StageFixture {
protected:
    void SetUp() override {
        addLayout("clip Plain frames=1\nrect box at=0,0 size=10,10 fill=#ffffff\n");
        start("Plain");
    }
};

TEST(EasingTest, everyEasingRunsFromZeroToOneAndEachHasItsShape) {
    using stage::Easing;
    for (Easing e : {Easing::Linear, Easing::QuadInOut, Easing::CubicInOut, Easing::QuadOut, Easing::CubicOut,
                     Easing::QuintOut}) {
        EXPECT_DOUBLE_EQ(stage::eased(e, 0), 0);
        EXPECT_DOUBLE_EQ(stage::eased(e, 1), 1);
        EXPECT_DOUBLE_EQ(stage::eased(e, -1), 0) << "clamped";
        double last = 0;
        // Walks the curve in hundredths, so an easing that overshoots and comes back fails here
        // even though both its ends are right.
        for (int i = 1; i <= 100; ++i) {
            const double v = stage::eased(e, i / 100.0);
            EXPECT_GE(v, last) << "never goes back";
            last = v;
        }
    }
    EXPECT_DOUBLE_EQ(stage::eased(Easing::Linear, 0.25), 0.25);
    // In the first half the quadratic curve is 2t², so 2 × 0.0625 = 0.125, and the cubic one is
    // 4t³, so 4 × 0.015625 = 0.0625. The second half mirrors the first: at 0.75 the cubic gives 1
    // - 0.0625 = 0.9375.
    EXPECT_DOUBLE_EQ(stage::eased(Easing::QuadInOut, 0.25), 0.125);
    EXPECT_DOUBLE_EQ(stage::eased(Easing::QuadInOut, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(stage::eased(Easing::CubicInOut, 0.25), 0.0625);
    EXPECT_DOUBLE_EQ(stage::eased(Easing::CubicInOut, 0.75), 0.9375);
    EXPECT_DOUBLE_EQ(stage::eased(Easing::QuintOut, 0.5), 1 - std::pow(0.5, 5));
}

TEST_F(TweenTest, reachesItsEndValueAtItsDurationFrameByFrame) {
    // 500 ms is exactly twelve frames of the 24 fps clock.
    struct Step {
        std::int64_t atMs;
        double value;
    };
    stage::Tween tween;
    std::vector<Step> steps;
    int done = 0;
    const std::int64_t startedAt = fake.clock.monotonicMs();
    auto record = [&](double v) { steps.push_back({fake.clock.monotonicMs() - startedAt, v}); };
    tween.start(theStage(), {100, 300, 500, stage::Easing::QuintOut, record, [&] { ++done; }});
    // The start value is readable at once, but it is not reported as a step: the first recorded
    // step belongs to frame 1.
    EXPECT_DOUBLE_EQ(tween.value(), 100);
    auto toFrame = [&](int frame) {
        // Aims at a time counted from the start, so rounding does not add up. Frames 1, 2 and 3
        // fall at 41, 83 and 125 ms, gaps of 41, 42 and 42.
        fake.clock.advance(startedAt + frame * 1000 / 24 - fake.clock.monotonicMs());
    };
    for (int frame = 1; frame <= 11; ++frame) {
        toFrame(frame);
        ASSERT_EQ(steps.size(), static_cast<std::size_t>(frame));
        EXPECT_EQ(steps.back().atMs, frame * 1000 / 24);
        const double t = steps.back().atMs / 500.0;
        // At frame 3, t is 125 / 500 = 0.25 and the value 100 + 200 × (1 - 0.75⁵), about 252.5.
        EXPECT_NEAR(steps.back().value, 100 + 200 * (1 - std::pow(1 - t, 5)), 1e-9) << "frame " << frame;
        EXPECT_LT(steps.back().value, 300);
        EXPECT_TRUE(tween.isRunning());
        EXPECT_EQ(done, 0);
    }
    toFrame(12);
    ASSERT_EQ(steps.size(), 12u);
    EXPECT_EQ(steps.back().atMs, 500);
    EXPECT_DOUBLE_EQ(steps.back().value, 300);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(tween.isRunning());
    stepFrames(5);
    EXPECT_EQ(steps.size(), 12u) << "a finished tween steps no more";
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, stopAndRestartEndTheOldRunWithoutItsDoneAndFinishJumpsToTheEnd) {
    stage::Tween tween;
    int firstDone = 0;
    double lastValue = 0;
    tween.start(theStage(),
                {0, 10, 1000, stage::Easing::Linear, [&](double v) { lastValue = v; }, [&] { ++firstDone; }});
    stepFrames(3);
    // Starting a running tween replaces its run, and the old done callback is dropped uncalled.
    // The empty braces leave this run without a done callback.
    tween.start(theStage(), {50, 60, 1000, stage::Easing::Linear, [&](double v) { lastValue = v; }, {}});
    fake.clock.advance(2000);
    EXPECT_EQ(firstDone, 0);
    EXPECT_DOUBLE_EQ(lastValue, 60);

    int done = 0;
    tween.start(theStage(),
                {0, 1, 1000, stage::Easing::Linear, [&](double v) { lastValue = v; }, [&] { ++done; }});
    stepFrames(2);
    // Stopping keeps the value reached after two frames: no jump to the end and no done.
    tween.stop();
    const double stoppedAt = lastValue;
    fake.clock.advance(2000);
    EXPECT_DOUBLE_EQ(lastValue, stoppedAt);
    EXPECT_EQ(done, 0);

    tween.start(theStage(),
                {0, 1, 1000, stage::Easing::Linear, [&](double v) { lastValue = v; }, [&] { ++done; }});
    // No frame has passed since the start, so the end value and the done callback both come from
    // inside this call.
    tween.finish();
    EXPECT_DOUBLE_EQ(lastValue, 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(fake.clock.activeTimers(), 0u) << "nothing left on the frame clock";
}

TEST_F(TweenTest, rectTweenMovesAndResizesItsObject) {
    auto* box = theStage().root()->child("box");
    stage::RectTween motion;
    bool done = false;
    motion.start(*box, {0, 0, 10, 10}, {100, 200, 30, 50}, 250, stage::Easing::CubicInOut,
                 [&] { done = true; });
    stepFrames(3); // 125 ms: half way, where the in-out curve is at its middle too
    // Both sit half way between their ends: x between 0 and 100, height between 10 and 50.
    EXPECT_NEAR(box->x(), 50, 1e-9);
    EXPECT_NEAR(box->height(), 30, 1e-9);
    stepFrames(3);
    EXPECT_TRUE(done);
    EXPECT_DOUBLE_EQ(box->y(), 200);
    EXPECT_DOUBLE_EQ(box->width(), 30);
}

TEST_F(TweenTest, frameClockKeepsTwentyFourFramesASecondOnAverage) {
    int frames = 0;
    std::int64_t elapsedSum = 0;
    auto tick = theStage().subscribeFrameTick([&](const stage::FrameTime& time) {
        ++frames;
        elapsedSum += time.elapsedMs;
    });
    fake.clock.advance(10'000);
    EXPECT_EQ(frames, 240) << "an interval of 41 ms would have given 243";
    EXPECT_EQ(elapsedSum, 10'000) << "each tick is told the time since the one before";
}

} // namespace

namespace {

// Starts opening its panel on frame 2 over four frames, which makes frame 6 the open one; there
// the clip stops and settles the panel.
class SlidingDrawer : public stage::Clip {
public:
    SlidingDrawer() : panel(*this, "panel") {
        onFrame(2, [this] { panel.open(4); });
        onFrame(6, [this] {
            stop();
            panel.settle();
        });
    }
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }
    stage::PanelMotion panel;
};

TEST_F(StageFixture, panelMotionGrowsThePanelFromItsClosedRectangleWhileTheDrawerPlays) {
    registry.add<SlidingDrawer>("SlidingDrawer");
    // Closed, the panel is a strip of no height at y 800; open, it reaches from 600 to 800. The
    // bottom edge is the same in both, so it must hold still in between.
    addLayout("clip SlidingDrawer frames=6\n"
              "rect panel frames=2-6 at=0,600 size=480,200 fill=#202020 closed=0,800,480,0\n");
    auto* drawer = start("SlidingDrawer");
    drawer->gotoAndPlay(2);
    auto* panel = drawer->child("panel");
    EXPECT_DOUBLE_EQ(panel->y(), 800);
    EXPECT_DOUBLE_EQ(panel->height(), 0);
    std::vector<double> heights;
    for (int frame = 3; frame <= 6; ++frame) {
        stepFrames(1);
        ASSERT_EQ(drawer->currentFrame(), frame);
        heights.push_back(panel->height());
        EXPECT_DOUBLE_EQ(panel->y() + panel->height(), 800) << "the bottom edge stays put";
    }
    // The entries belong to frames 3 to 6 in order, so heights[3] is the height on frame 6.
    EXPECT_GT(heights[1], heights[0]);
    EXPECT_GT(heights[2], heights[1]);
    EXPECT_DOUBLE_EQ(heights[3], 200) << "open exactly on the open frame";
    EXPECT_DOUBLE_EQ(panel->y(), 600);
}

} // namespace

namespace {

// Starts a five-second tween on its first frame with neither a step nor a done callback, so the
// tween is still under way when the test drops the stage after two frames.
class TweeningClip : public stage::Clip {
public:
    TweeningClip() {
        onFrame(1, [this] { tween.start(*stage(), {0, 1, 5000, stage::Easing::Linear, {}, {}}); });
    }
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }
    stage::Tween tween;
};

TEST_F(StageFixture, aStageThatGoesWithATweenUnderWayLeavesNoFrameTimerBehind) {
    registry.add<TweeningClip>("TweeningClip");
    addLayout("clip Holder frames=1\nclip a class=TweeningClip\nclip b class=TweeningClip\n");
    addLayout("clip TweeningClip frames=1\n", "TweeningClip.layout");
    start("Holder");
    stepFrames(2);
    // Two clips each run a tween, yet there is one timer, since both ride on the stage's frame
    // clock.
    EXPECT_EQ(fake.clock.activeTimers(), 1u);
    stageUnderTest.reset();
    EXPECT_EQ(fake.clock.activeTimers(), 0u);
    // Time goes on after the stage is gone, to show that no callback is left to reach the
    // destroyed clips.
    fake.clock.advance(1000);
}

} // namespace
