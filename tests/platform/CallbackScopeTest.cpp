/*
 * Checks how long a callback tied to a clip may still run. A scope is taken from the clip, wrapped
 * round a counting function, and called again after the clip changes frame or leaves the stage.
 * One kind of scope follows the clip's life and the other a single showing of a frame. Leave hooks
 * are checked against the same two events.
 */
#include "StageFixture.h"

#include "platform/stage/CallbackScope.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class Screen : public stage::Clip {
public:
    // Written by a callback after its clip has left the stage, so the write itself needs the
    // object to be alive.
    int frameSeen = 0;
};

// The root places the screen on frame 1 only: moving the root to frame 2 takes the screen away.
class CallbackScopeTest : public StageFixture {
protected:
    // Classes and layouts must be registered before start, which builds the holder and, through
    // its layout, the screen. The screen gets three frames so that it can change frame while
    // staying on the stage.
    void SetUp() override {
        registry.add("Holder", [] { return std::make_shared<stage::Clip>(); }, {});
        registry.add("Screen", [] { return std::make_shared<Screen>(); }, {});
        addLayout("clip Holder frames=2\nclip screen frames=1 at=0,0 class=Screen\n", "holder.layout");
        addLayout("clip Screen frames=3\ntext title frames=all at=0,0 size=10,10\n", "screen.layout");
        root = start("Holder");
        ASSERT_NE(root, nullptr);
        screen = static_cast<Screen*>(root->clip("screen"));
        ASSERT_NE(screen, nullptr);
    }
    // A callback guarded by the scope that counts its runs.
    std::function<void()> counted(const stage::CallbackScope& scope) {
        return scope.wrap([this] { ++runs; });
    }

    stage::Clip* root = nullptr;
    // Does not own the clip. Once the root moves to frame 2 this pointer dangles, unless the test
    // holds an owner of its own.
    Screen* screen = nullptr;
    int runs = 0;
};

TEST_F(CallbackScopeTest, clipScopeRunsWhileTheClipLivesWhateverItShowsAndNotOnceItIsGone) {
    auto callback = counted(screen->whileAlive());
    callback();
    screen->gotoAndStop(2);
    callback();
    EXPECT_EQ(runs, 2);
    root->gotoAndStop(2); // the screen's range ends: it is destroyed
    callback();
    EXPECT_EQ(runs, 2);
}

TEST_F(CallbackScopeTest, showingScopeRunsOnlyWhileTheShowingThatMadeItIsOnScreen) {
    auto callback = counted(screen->whileShowing());
    callback();
    EXPECT_EQ(runs, 1);
    screen->gotoAndStop(2);
    callback();
    // Going back to frame 1 does not revive the callback: the scope belongs to one showing, not to
    // a frame number. A scope taken now works again.
    screen->gotoAndStop(1);
    callback();
    EXPECT_EQ(runs, 1) << "the same frame shown again is another showing";
    auto later = counted(screen->whileShowing());
    later();
    EXPECT_EQ(runs, 2);
}

TEST_F(CallbackScopeTest, showingScopeOfAClipTakenOffTheStageNeverRunsButItsClipScopeDoes) {
    // This extra owner keeps the clip alive once the root drops it, which separates being off the
    // stage from being destroyed.
    auto held = std::static_pointer_cast<stage::Clip>(screen->shared_from_this());
    auto showing = counted(screen->whileShowing());
    auto alive = counted(screen->whileAlive());
    root->gotoAndStop(2);
    ASSERT_FALSE(held->isOnStage());
    showing();
    EXPECT_EQ(runs, 0);
    alive();
    EXPECT_EQ(runs, 1) << "a clip that lives, even off the stage";
}

TEST_F(CallbackScopeTest, aScopeOfNoClipNeverRuns) {
    counted(stage::CallbackScope())();
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(stage::CallbackScope().isLive());
}

TEST_F(CallbackScopeTest, theClipLivesToTheEndOfACallThatTakesItAway) {
    std::weak_ptr<stage::DisplayObject> weak = screen->weak_from_this();
    // A raw pointer on purpose: if the callback held an owner, the clip would survive because of
    // the test and not because of the wrapper.
    Screen* self = screen;
    bool livedThroughTheCall = false;
    auto callback = screen->whileShowing().wrap([&, self](const std::string& text) {
        root->gotoAndStop(2); // drops the last owner of the screen
        self->setText("title", text);
        self->frameSeen = self->currentFrame();
        livedThroughTheCall = !weak.expired();
    });
    callback("late");
    EXPECT_TRUE(livedThroughTheCall);
    EXPECT_TRUE(weak.expired()) << "gone once the call returned";
}

TEST_F(CallbackScopeTest, leaveHookRunsOnceWhenTheShowingEndsOrTheClipLeavesTheStage) {
    std::vector<std::string> events;
    screen->onLeave(
        [&] { events.push_back("left 1 (frame now " + std::to_string(screen->currentFrame()) + ")"); });
    screen->gotoAndStop(2);
    // The first hook is already spent, so this move adds no event.
    screen->gotoAndStop(3);
    EXPECT_EQ(events, std::vector<std::string>{"left 1 (frame now 1)"}) << "before the next frame's set-up";
    screen->onLeave([&] { events.push_back("left 3"); });
    root->gotoAndStop(2);
    EXPECT_EQ(events, (std::vector<std::string>{"left 1 (frame now 1)", "left 3"}));
}

} // namespace
