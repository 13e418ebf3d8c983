/*
 * Drives a stage built from inline layouts and checks what screens rely on: frame set-ups, the
 * lifetime of children, late replies, taps, drags, keyboard focus, modal drawers, timers and the
 * areas to redraw. A test adds layouts and registers clip classes first, then starts the stage,
 * which shows frame 1 of the root and runs its set-up. After that it moves clips between frames or
 * feeds in pointer, key, clock and network events, and reads the result from the clips, the stage
 * or the fake log. Children live only as long as the frame range they were placed for, so pointers
 * to them must be looked up again after such a move.
 */
#include "StageFixture.h"

#include "platform/stage/ModalDrawer.h"
#include "platform/stage/TickTimer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A clip that counts its set-ups and answers late replies as a screen would.
class CountingClip : public stage::Clip {
public:
    CountingClip() {
        // Set-ups are registered by frame number or by label. The layout gives frame 2 the label
        // "second", so reaching that frame by number runs the second one too.
        onFrame(1, [this] { ++frameOneShowings; });
        onFrame("second", [this] { ++secondShowings; });
    }
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }

    // Starts a request the way a screen does: a weak handle, and the showing that asked.
    void askLater(std::function<void()>& reply) {
        // Two guards with different reach: wrap() ties the whole reply to the life of the clip,
        // while the showing, taken now and not when the reply runs, tells whether the asking frame
        // is still up. The title is set in either case, but the picture is placed only for a live
        // showing, or it would lie over another frame. The reply is handed to the test, which
        // picks the moment to run it.
        reply = whileAlive().wrap([this, showing = whileShowing()] {
            setText("title", "late reply");
            if (showing.isLive()) {
                placePicture("advert", 10, 10, 50, 50, "http://ads/pic.jpg");
            }
        });
    }

    int frameOneShowings = 0;
    int secondShowings = 0;
};

// The ranges differ on purpose: title stays on all three frames, name ends after frame 2 and go
// after frame 1, so a single move shows both a child that stays and one that leaves.
const char* kCountingLayout = R"(
clip CountingClip frames=3
label 2 second
text title frames=all at=0,0 size=100,20 text="start"
input name frames=1-2 at=0,30 size=100,20
button go frames=1 at=0,60 size=80,30 text="Go"
rect - frames=3 at=0,0 size=480,800 fill=#000000
)";

class StageTest : public StageFixture {
protected:
    void SetUp() override {
        // The class must be registered before start(), because the cast below holds only if the
        // stage builds the root as a CountingClip.
        registry.add<CountingClip>("CountingClip");
        addLayout(kCountingLayout);
        root = static_cast<CountingClip*>(start("CountingClip"));
        ASSERT_NE(root, nullptr);
    }
    CountingClip* root = nullptr;
};

TEST_F(StageTest, frameShownTwiceRunsItsSetUpTwice) {
    EXPECT_EQ(root->frameOneShowings, 1);
    root->gotoAndStop("second");
    EXPECT_EQ(root->secondShowings, 1);
    root->gotoAndStop(1);
    // Moves by number to the frame that was first reached by its label; the same set-up runs again
    // and the count becomes 2.
    root->gotoAndStop(2);
    EXPECT_EQ(root->frameOneShowings, 2);
    EXPECT_EQ(root->secondShowings, 2);
}

TEST_F(StageTest, childAcrossItsRangeIsOneObjectAndGoesOutsideIt) {
    stage::InputField* name = root->input("name");
    ASSERT_NE(name, nullptr);
    name->setTextFromUser("typed");
    root->gotoAndStop(2);
    // Frames 1 and 2 both lie in the field's range, so the same object stays and the typed text
    // with it. Frame 3 ends the range, and the pointer in name must not be used from then on.
    EXPECT_EQ(root->input("name"), name);
    EXPECT_EQ(root->input("name")->text(), "typed");
    EXPECT_EQ(root->child("go"), nullptr);
    root->gotoAndStop(3);
    EXPECT_EQ(root->child("name"), nullptr);
    root->gotoAndStop(1);
    ASSERT_NE(root->input("name"), nullptr);
    EXPECT_EQ(root->input("name")->text(), "") << "a new showing of the range makes a new field";
}

TEST_F(StageTest, moveToMissingLabelOrFrameIsLoggedAndStays) {
    // The clip has frames 1 to 3, so 9 is past the end and 0 before the start, as numbering begins
    // at 1. A refused move must not run the set-up of the current frame again either.
    root->gotoAndStop("nowhere");
    root->gotoAndStop(9);
    root->gotoAndPlay(0);
    EXPECT_EQ(root->currentFrame(), 1);
    EXPECT_TRUE(fake.log.contains("label \"nowhere\", which the clip lacks"));
    EXPECT_TRUE(fake.log.contains("frame 9, which the clip lacks"));
    EXPECT_EQ(root->frameOneShowings, 1);
}

TEST_F(StageTest, lateReplyUpdatesTextsButPlacesNoPictureOverAnotherFrame) {
    std::function<void()> reply;
    root->askLater(reply);
    // The reply was asked for on frame 1 and runs on frame 2. Its text arrives, but the picture is
    // not even requested.
    root->gotoAndStop(2);
    reply();
    EXPECT_EQ(root->textOf("title"), "late reply");
    EXPECT_EQ(root->child("advert"), nullptr);
    EXPECT_TRUE(fake.pictures.requested().empty());

    // Asked again from frame 2 and answered at once, so this showing is still live.
    root->askLater(reply);
    reply();
    ASSERT_NE(root->child("advert"), nullptr) << "a reply for the frame on screen places its picture";
    root->gotoAndStop(1);
    EXPECT_EQ(root->child("advert"), nullptr) << "a placed picture leaves with its showing";
}

TEST_F(StageTest, pictureArrivingAfterItsHolderLeftIsDropped) {
    std::function<void()> reply;
    root->askLater(reply);
    reply();
    auto* holder = root->picture("advert");
    ASSERT_NE(holder, nullptr);
    // The placed picture leaves with frame 1 while its download is still open. The download then
    // ends without bringing the holder back, and the old holder pointer is not used again.
    root->gotoAndStop(3);
    EXPECT_TRUE(fake.pictures.complete("http://ads/pic.jpg"));
    EXPECT_EQ(root->child("advert"), nullptr);
}

TEST_F(StageTest, unknownControlNameIsReportedWithClipFrameAndName) {
    // No frame of the layout has this name, so the lookup returns null and also logs a line with
    // the clip, the frame and the name.
    EXPECT_EQ(root->text("no_such_text"), nullptr);
    EXPECT_TRUE(fake.log.contains("clip CountingClip frame 1: the layout has no control 'no_such_text'"));
    // A control the layout places on another frame is simply absent, not a contract fault.
    root->gotoAndStop(2);
    std::size_t before = fake.log.lines().size();
    // The layout does have this button, though on frame 1. Null comes back as before, but the log
    // must not grow.
    EXPECT_EQ(root->button("go"), nullptr);
    EXPECT_EQ(fake.log.lines().size(), before);
}

TEST_F(StageTest, tapReachesButtonAndBubblesToItsClips) {
    std::vector<std::string> order;
    root->onClick("go", [&] { order.push_back("go"); });
    // The click goes to the target first and then to the clips around it, so both handlers run for
    // one tap, innermost first.
    root->setOnClick([&] { order.push_back("root"); });
    EXPECT_TRUE(fake::tap(theStage(), "CountingClip/go"));
    EXPECT_EQ(order, (std::vector<std::string>{"go", "root"}));
}

TEST_F(StageTest, tapStillBubblesWhenTheTargetsHandlerMovesTheClipOn) {
    int rootTaps = 0;
    // Frame 3 is outside the button's range, so the handler removes the very button being clicked.
    // The way up to the root must not depend on that button still being there.
    root->onClick("go", [&] { root->gotoAndStop(3); });
    root->setOnClick([&] { ++rootTaps; });
    EXPECT_TRUE(fake::tap(theStage(), "CountingClip/go"));
    EXPECT_EQ(root->currentFrame(), 3);
    EXPECT_EQ(rootTaps, 1);
}

TEST_F(StageTest, hiddenAndMaskedControlsTakeNoTaps) {
    auto* go = root->button("go");
    go->setVisible(false);
    EXPECT_FALSE(fake::tap(theStage(), *go));
    go->setVisible(true);

    auto mask = std::make_shared<stage::Shape>();
    mask->setPosition(200, 200);
    mask->setSize(10, 10);
    root->addChild(mask);
    go->setMask(mask);
    // The button covers x 0 to 80 and y 60 to 90, so this point is inside it but outside the
    // mask's 10 by 10 square.
    EXPECT_EQ(theStage().hitTest({40, 75}), nullptr) << "outside its mask the button is not there";
    mask->setPosition(0, 60);
    // The mask now covers the button's top left corner. It was added above the button, yet the hit
    // is the button and not the mask shape.
    EXPECT_EQ(theStage().hitTest({5, 65}), go);
}

TEST_F(StageTest, dragStaysInsideItsRectangle) {
    auto* go = root->button("go");
    // The rectangle bounds the button's position, not the pointer: x may run from 0 to 100 and y
    // is held at 60.
    go->setOnPointerDown([go](stage::Point) { go->startDrag({0, 60, 100, 0}); });
    theStage().pointerDown({10, 70});
    // The press was 10 units right of and below the button's corner, and that distance is kept: 60
    // - 10 gives x 50. For y it would give 80, which the rectangle brings back to 60.
    theStage().pointerMove({60, 90});
    EXPECT_DOUBLE_EQ(go->x(), 50);
    EXPECT_DOUBLE_EQ(go->y(), 60) << "a zero-height rectangle keeps y";
    // Pointer x 500 would put the button at 490, so it stops at the rectangle's limit of 100.
    theStage().pointerMove({500, 70});
    EXPECT_DOUBLE_EQ(go->x(), 100);
    theStage().pointerUp({500, 70});
    theStage().pointerMove({20, 70});
    EXPECT_DOUBLE_EQ(go->x(), 100) << "released: no longer dragged";
}

TEST_F(StageTest, keysReachEveryListenerOnStage) {
    std::vector<int> codes;
    root->setOnKey([&](int code) { codes.push_back(code); });
    theStage().keyDown(13);
    // The key handler sits on the root and not on a child of frame 1, so it outlives the change of
    // frame.
    root->gotoAndStop(2);
    theStage().keyDown(65);
    EXPECT_EQ(codes, (std::vector<int>{13, 65}));
}

// A drawer as the app's drawers are: closed on frame 1, open (and modal) on frame 2.
class TestDrawer : public stage::Clip {
public:
    TestDrawer() {
        // Runs at the start as well as on each close, so closed() is also called when no drawer
        // was open. The click handlers are set inside the set-ups because each button is made anew
        // when its frame is shown.
        onFrame(1, [this] {
            m_modal.closed();
            onClick("open", [this] { gotoAndStop(2); });
        });
        onFrame(2, [this] {
            // The stage gets a way to close the drawer from outside: going to frame 1, whose
            // set-up then ends the modal state.
            m_modal.opened([this] { gotoAndStop(1); });
            onClick("inside", [this] { ++insideClicks; });
        });
    }
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }
    int insideClicks = 0;

private:
    stage::ModalDrawer m_modal{*this};
};

// Puts one obstacle of each kind on a screen: a hidden button, a button under a rectangle drawn
// later, a picture without a click handler, and a drawer. Clicks on the three named buttons are
// written to a list, so a test can also show that nothing was pressed.
class KeyboardAndModalTest : public StageFixture {
protected:
    void SetUp() override {
        registry.add<TestDrawer>("TestDrawer");
        // The back list names back_a before back_b, but frame 1 has only back_b and frame 2 only
        // back_a. The rectangle cover spans x 190 to 310 and y 0 to 50, and so hides the whole of
        // covered.
        addLayout(R"(
clip Screen frames=2 back=back_a,back_b
button one frames=1 at=0,0 size=100,40 text="One"
input field frames=1 at=0,50 size=100,40
button hidden_btn frames=1 at=0,100 size=100,40 hidden
button covered frames=1 at=200,0 size=100,40
rect cover frames=1 at=190,0 size=120,50 fill=#ff0000
button back_b frames=1 at=0,150 size=100,40
button back_a frames=2 at=0,150 size=100,40
picture poster frames=1 at=120,150 size=60,40
clip drawer frames=1 at=300,300 class=TestDrawer
)");
        addLayout(R"(
clip TestDrawer frames=2
button open frames=1 at=0,0 size=80,40
rect panel frames=2 at=0,0 size=160,200 fill=#202020
button inside frames=2 at=10,10 size=140,40
button inside2 frames=2 at=10,60 size=140,40
)",
                  "drawer.layout");
        root = start("Screen");
        ASSERT_NE(root, nullptr);
        for (const char* name : {"one", "back_b", "covered"}) {
            root->onClick(name, [this, name] { clicks.push_back(name); });
        }
    }
    std::string focusedName() {
        stage::DisplayObject* focused = theStage().focused();
        return focused ? focused->path() : std::string("none");
    }
    // Looks the drawer up on each call. It is placed on the root's frame 1 only, so this must not
    // be called while the root shows frame 2.
    TestDrawer& drawer() { return *static_cast<TestDrawer*>(root->clip("drawer")); }

    stage::Clip* root = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(KeyboardAndModalTest, tabWalksTheReachableButtonsAndFieldsInDrawingOrderBothWays) {
    std::vector<std::string> walked;
    // Four controls can take the focus, so the fifth press comes back to the first.
    for (int press = 0; press < 5; ++press) {
        theStage().keyDown(stage::Stage::kTabKey);
        walked.push_back(focusedName());
    }
    // Hidden and covered buttons take no focus; the walk wraps round.
    EXPECT_EQ(walked, (std::vector<std::string>{"Screen/one", "Screen/field", "Screen/back_b",
                                                "Screen/drawer/open", "Screen/one"}));
    // One step backwards from the first control wraps to the last.
    theStage().moveFocus(false);
    EXPECT_EQ(focusedName(), "Screen/drawer/open");
}

TEST_F(KeyboardAndModalTest, enterAndSpacePressTheFocusedButtonAndOtherwiseReachTheKeyHandlers) {
    std::vector<int> heard;
    root->setOnKey([&](int code) { heard.push_back(code); });
    theStage().keyDown(stage::Stage::kEnterKey);
    EXPECT_EQ(heard, (std::vector<int>{13})) << "without a focus Enter goes to the key handlers";
    theStage().keyDown(stage::Stage::kTabKey);
    theStage().keyDown(stage::Stage::kEnterKey);
    // Both keys count as a click on the focused button, and neither is passed on to the key
    // handler, whose list is compared only at the end.
    theStage().keyDown(stage::Stage::kSpaceKey);
    EXPECT_EQ(clicks, (std::vector<std::string>{"one", "one"}));
    theStage().keyDown(stage::Stage::kTabKey);
    theStage().keyDown(stage::Stage::kEnterKey);
    EXPECT_EQ(heard, (std::vector<int>{13, 13})) << "Enter in a field is the form's";
}

TEST_F(KeyboardAndModalTest, aPictureThatAnswersTapsIsWalkedToAndPressedAsAButton) {
    stage::PictureHolder* poster = root->picture("poster");
    ASSERT_NE(poster, nullptr);
    const auto walk = [&] {
        std::vector<std::string> walked;
        // Dropping the focus makes each walk begin at the first control, so the two lists can be
        // compared.
        theStage().setFocus(nullptr);
        for (int press = 0; press < 5; ++press) {
            theStage().keyDown(stage::Stage::kTabKey);
            walked.push_back(focusedName());
        }
        return walked;
    };
    EXPECT_EQ(walk(), (std::vector<std::string>{"Screen/one", "Screen/field", "Screen/back_b",
                                                "Screen/drawer/open", "Screen/one"}))
        << "a picture that does nothing on a tap takes no focus";
    int pressed = 0;
    // The click handler alone makes the picture a stop. It joins the walk at its place in the
    // layout, between back_b and the drawer, which makes five stops, so five presses no longer
    // wrap.
    poster->setOnClick([&] { ++pressed; });
    EXPECT_EQ(walk(), (std::vector<std::string>{"Screen/one", "Screen/field", "Screen/back_b",
                                                "Screen/poster", "Screen/drawer/open"}));
    theStage().setFocus(poster);
    theStage().keyDown(stage::Stage::kEnterKey);
    theStage().keyDown(stage::Stage::kSpaceKey);
    EXPECT_EQ(pressed, 2);
    EXPECT_EQ(clicks, std::vector<std::string>{});
}

TEST_F(KeyboardAndModalTest, escapePressesTheFirstBackControlTheFrameShows) {
    theStage().keyDown(stage::Stage::kEscapeKey);
    EXPECT_EQ(clicks, std::vector<std::string>{"back_b"});
    root->gotoAndStop(2);
    bool leftByBackA = false;
    // The handler is set after the move because back_a does not exist on frame 1.
    root->onClick("back_a", [&] { leftByBackA = true; });
    theStage().keyDown(stage::Stage::kEscapeKey);
    EXPECT_TRUE(leftByBackA);
}

TEST_F(KeyboardAndModalTest, anOpenDrawerTakesEveryTapOutsideItAsAClose) {
    ASSERT_TRUE(fake::tap(theStage(), "Screen/drawer/open"));
    ASSERT_EQ(drawer().currentFrame(), 2);
    EXPECT_EQ(theStage().modalOwner(), &drawer());
    // Nothing behind the drawer is reachable: a tap on a button there closes the drawer and presses nothing.
    EXPECT_EQ(theStage().hitTest({50, 20}), nullptr);
    // The point lies on button one, which would record a click if the tap got through. The tap is
    // used up by closing the drawer.
    theStage().tapAt({50, 20});
    EXPECT_EQ(clicks, std::vector<std::string>{});
    EXPECT_EQ(drawer().currentFrame(), 1);
    EXPECT_EQ(theStage().modalOwner(), nullptr);

    // Opened from the keyboard, the drawer takes the focus.
    theStage().setFocus(root->clip("drawer")->button("open"));
    // Enter presses the drawer's open button, which leaves with frame 1. The focus therefore has
    // to move on, and it goes to the first button of the open drawer.
    theStage().keyDown(stage::Stage::kEnterKey);
    EXPECT_EQ(focusedName(), "Screen/drawer/inside");
    ASSERT_TRUE(fake::tap(theStage(), "Screen/drawer/inside"));
    EXPECT_EQ(drawer().insideClicks, 1);
    EXPECT_EQ(drawer().currentFrame(), 2) << "a tap inside is the drawer's own";
    // The keyboard stays inside too, and Escape closes the drawer before any back control.
    std::vector<std::string> walked;
    for (int press = 0; press < 3; ++press) {
        // The drawer has two reachable buttons, so the walk goes from inside to inside2 and wraps
        // there without leaving it.
        theStage().keyDown(stage::Stage::kTabKey);
        walked.push_back(focusedName());
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"Screen/drawer/inside2", "Screen/drawer/inside",
                                                "Screen/drawer/inside2"}));
    // The root's back_b is on screen and would answer Escape, but the open drawer comes first; the
    // empty click list shows that back_b was not pressed.
    theStage().keyDown(stage::Stage::kEscapeKey);
    EXPECT_EQ(drawer().currentFrame(), 1);
    EXPECT_EQ(clicks, std::vector<std::string>{});
}

// Clips that check the order of set-ups between a parent and a child it places.
class ParentClip : public stage::Clip {
public:
    ParentClip() {
        // The event list reaches the clip through the stage, which hands out what was given to
        // provide(). Both clip classes write to the same list, and that makes their order visible.
        onFrame(1, [this] { provided<std::vector<std::string>>()->push_back("parent frame 1"); });
    }
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }
};
class ChildClip : public stage::Clip {
public:
    ChildClip() {
        onFrame(1, [this] { provided<std::vector<std::string>>()->push_back("child frame 1"); });
        onFrame(2, [this] {
            provided<std::vector<std::string>>()->push_back("child frame 2");
            // Playing would go on to frames 3 and 4 of the layout; stopping here lets a test see
            // the frame timer end.
            stop();
        });
    }
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }
};

class NestedStageTest : public StageFixture {
protected:
    void SetUp() override {
        registry.add<ParentClip>("ParentClip");
        registry.add<ChildClip>("ChildClip");
        addLayout("clip ParentClip frames=2\nclip inner frames=1 at=100,100 class=ChildClip\n", "p.layout");
        addLayout("clip ChildClip frames=4\nbutton b frames=all at=0,0 size=20,20\n", "c.layout");
        // Only the events are prepared here. The stage is made later by startWithLog(), and the
        // shared pointer kept in the fixture keeps the list alive for the raw pointer in log.
        auto events = std::make_shared<std::vector<std::string>>();
        log = events.get();
        stageForProvide = events;
    }
    // Takes the place of start(), because the list must be provided before setRoot(): the set-ups
    // for frame 1 run inside that call and already ask for it.
    stage::Clip* startWithLog() {
        stageUnderTest = std::make_unique<stage::Stage>(fake.platform(), layouts, registry);
        stageUnderTest->provide(stageForProvide);
        return stageUnderTest->setRoot("ParentClip");
    }
    std::vector<std::string>* log = nullptr;
    std::shared_ptr<std::vector<std::string>> stageForProvide;
};

TEST_F(NestedStageTest, parentSetUpRunsBeforeChildStarts) {
    // The parent's set-up comes first, so it can prepare what a child needs before the child's own
    // frame 1 runs.
    startWithLog();
    EXPECT_EQ(*log, (std::vector<std::string>{"parent frame 1", "child frame 1"}));
}

TEST_F(NestedStageTest, playingAdvancesAtTheFrameRateAndTheTimerStopsWhenAllStop) {
    auto* root = startWithLog();
    auto* inner = root->clip("inner");
    ASSERT_NE(inner, nullptr);
    // Timers are counted relative to this moment, so others that may be running do not matter.
    const std::size_t idleTimers = fake.clock.activeTimers();
    inner->play();
    EXPECT_EQ(fake.clock.activeTimers(), idleTimers + 1);
    // Advances the clock by (1000 + 23) / 24 = 42 ms, just past the frame due at 41.67 ms.
    stepFrames(1);
    EXPECT_EQ(inner->currentFrame(), 2);
    EXPECT_FALSE(inner->isPlaying()) << "frame 2 stops itself";
    EXPECT_EQ(fake.clock.activeTimers(), idleTimers) << "nothing plays: no frame timer";
}

TEST_F(NestedStageTest, parentPathFindsNestedControls) {
    startWithLog();
    EXPECT_NE(theStage().findByPath("ParentClip/inner/b"), nullptr);
    EXPECT_EQ(theStage().findByPath("ParentClip/inner/x"), nullptr);
    // path() gives back the same string that findByPath() takes, so a path read from one object
    // can be used to find it later.
    EXPECT_EQ(theStage().findByPath("ParentClip/inner/b")->path(), "ParentClip/inner/b");
}

TEST_F(NestedStageTest, replyAndTickForAClipThatIsGoneAreDropped) {
    auto* root = startWithLog();
    auto* inner = root->clip("inner");
    // The weak handle does not keep the clip alive, so lock() gives null once the parent has
    // removed it.
    auto weak = inner->weakSelf(inner);
    int ticks = 0;
    // The test owns the timer, so it outlives the clip it was made for. The ticks must therefore
    // end because the clip is gone, not because the timer was destroyed with it.
    auto timer = std::make_unique<stage::TickTimer>(*inner);
    timer->start([&](int) { ++ticks; });
    std::function<void()> reply = [weak] {
        if (auto clip = weak.lock()) {
            clip->gotoAndStop(3);
        }
    };
    fake.clock.advance(1000);
    EXPECT_EQ(ticks, 1);
    root->gotoAndStop(2); // the child's range ends: it is destroyed
    EXPECT_TRUE(weak.expired());
    reply();
    // Three more seconds would have brought three more ticks if the timer still ran.
    fake.clock.advance(3000);
    EXPECT_EQ(ticks, 1);
}

// A clip that hands back to whatever frame the parent's layout names for it.
class HandingBackClip : public stage::Clip {
public:
    static constexpr bool kReturnsToParent = true;
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }
};

TEST_F(StageFixture, aChildReturnsToTheLabelItsPlacementNamesAndStaysWithoutOne) {
    registry.add<HandingBackClip>("HandingBackClip");
    // Each child has a frame of its own. Two name a label to return to, at frames 4 and 5, and the
    // third names none and stands on a frame without a label.
    addLayout("clip Host frames=5\nlabel 4 advert\nlabel 5 leave\n"
              "clip channel frames=1 at=0,0 class=HandingBackClip return-to=advert\n"
              "clip view frames=2 at=0,0 class=HandingBackClip return-to=leave\n"
              "clip stray frames=3 at=0,0 class=HandingBackClip\n",
              "host.layout");
    stage::Clip* host = start("Host");
    ASSERT_NE(host, nullptr);
    const struct {
        int frame;
        const char* child;
        std::string returnsTo;
    } cases[] = {{1, "channel", "advert"}, {2, "view", "leave"}, {3, "stray", ""}};
    for (const auto& c : cases) {
        host->gotoAndStop(c.frame);
        auto* child = host->clip(c.child);
        ASSERT_NE(child, nullptr) << c.child;
        // When the parent moves, the child's one-frame range ends, so child is not used after this
        // call.
        child->returnToParent();
        // For stray the expected label is empty because frame 3 has none, so the frame number is
        // checked as well to show that the parent did not move.
        EXPECT_EQ(host->currentLabel(), c.returnsTo) << c.child;
        if (c.returnsTo.empty()) {
            EXPECT_EQ(host->currentFrame(), c.frame) << "without return-to the parent stays";
        }
    }
    EXPECT_TRUE(fake.log.contains("HandingBackClip: no return-to"));
}

class TickingClip : public stage::Clip {
public:
    TickingClip() : timer(*this) {
        // The timer starts in the set-up of frame 1, so counting begins when the stage shows the
        // root. The last argument ends it after five ticks.
        onFrame(1, [this] { timer.start([this](int tick) { ticks.push_back(tick); }, 5); });
    }
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }
    stage::TickTimer timer;
    std::vector<int> ticks;
};

TEST_F(StageFixture, tickTimerCountsWholeSecondsAndEndsAtItsRepeatCount) {
    registry.add<TickingClip>("TickingClip");
    addLayout("clip TickingClip frames=1\n");
    auto* clip = static_cast<TickingClip*>(start("TickingClip"));
    fake.clock.advance(999);
    EXPECT_TRUE(clip->ticks.empty());
    fake.clock.advance(1);
    EXPECT_EQ(clip->ticks, (std::vector<int>{1}));
    // Ten more seconds would make eleven ticks in all, but the repeat count ends the timer at 5.
    fake.clock.advance(10000);
    EXPECT_EQ(clip->ticks, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(clip->timer.isRunning());
}

TEST_F(StageFixture, repliesAreHandledInTheOrderTheyArrive) {
    addLayout("clip Plain frames=1\ntext t at=0,0 size=10,10\n");
    auto* root = start("Plain");
    std::vector<std::string> handled;
    for (const char* name : {"first", "second", "third"}) {
        platform::HttpRequest request;
        request.url = std::string("http://h/") + name;
        // The name is captured by value because the loop variable is gone by the time a reply
        // comes; the list and the root outlive the replies.
        fake.http.send(request, [&, name](const platform::HttpResult&) {
            handled.push_back(name);
            root->setText("t", name);
        });
    }
    // A copy taken before the first reply, so the indexes below keep meaning first, second and
    // third while requests are being answered.
    auto pending = fake.http.pending();
    fake.http.respond(pending[2].id, "x=1");
    fake.http.respond(pending[0].id, "x=1");
    fake.http.respond(pending[1].id, "x=1");
    EXPECT_EQ(handled, (std::vector<std::string>{"third", "first", "second"}));
    EXPECT_EQ(root->textOf("t"), "second") << "the later reply leaves its value";
}

// html() keeps tags and entities and only joins runs of white space, while text() drops the tags,
// decodes the entities and turns paragraph ends and line breaks into new lines.
TEST(HtmlTextTest, richTextCollapsesWhiteSpaceAndReadsAsPlainText) {
    stage::TextField field;
    field.setHtml("<p>Nova   Lark\n\t <b>live</b></p><p>tonight&nbsp;&amp; &#8364;5<br/>doors 8</p>");
    EXPECT_EQ(field.html(), "<p>Nova Lark <b>live</b></p><p>tonight&nbsp;&amp; &#8364;5<br/>doors 8</p>");
    // Entity 8364 is the euro sign, E2 82 AC in UTF-8. The literal is split after it because a
    // following 5 would be read as one more hex digit of the last escape.
    EXPECT_EQ(field.text(), "Nova Lark live\ntonight & \xE2\x82\xAC"
                            "5\ndoors 8");
    // A tag that is never closed yields no text at all, not the raw characters.
    field.setHtml("<unfinished");
    EXPECT_EQ(field.text(), "");
}

} // namespace

namespace {

// What needs drawing again after a change: the changed object's area, where it was as well as where it goes,
// and the whole stage only when something says so.
TEST_F(StageFixture, aChangeMarksOnlyTheAreaItTouches) {
    addLayout(R"(
clip Root frames=2
rect box frames=all at=100,200 size=40,20 fill=#ff0000
text label frames=all at=10,10 size=100,20
clip meter frames=all at=300,400 class=Meter
clip title frames=all at=0,600 class=Title
)");
    addLayout(R"(
clip Meter frames=2
rect - frames=1 at=0,0 size=10,40 fill=#00ff00
rect - frames=2 at=0,20 size=10,20 fill=#00ff00
)",
              "meter.layout");
    addLayout(R"(
clip Title frames=24 autoplay
text name frames=all at=20,20 size=440,40
)",
              "title.layout");
    stage::Clip* root = start("Root");
    bool everything = false;
    // Takes away what starting the stage marked, so the next call reports only the change made
    // after it.
    theStage().takeChangedArea(everything);

    auto near = [](const stage::Rect& area, const stage::Rect& expected) {
        // The stage adds a small margin for strokes and antialiasing.
        return std::abs(area.x - expected.x) <= 3 && std::abs(area.y - expected.y) <= 3 &&
               std::abs(area.width - expected.width) <= 6 && std::abs(area.height - expected.height) <= 6;
    };
    root->setText("label", "hello");
    stage::Rect area = theStage().takeChangedArea(everything);
    EXPECT_FALSE(everything);
    EXPECT_TRUE(near(area, {10, 10, 100, 20}))
        << area.x << "," << area.y << " " << area.width << "x" << area.height;

    root->child("box")->setPosition(200, 200);
    area = theStage().takeChangedArea(everything);
    // The box is 40 wide and moves from x 100 to x 200, so the area runs from 100 to 240, a width
    // of 140.
    EXPECT_TRUE(near(area, {100, 200, 140, 20}))
        << "where it was and where it went: " << area.x << " " << area.width;

    root->clip("meter")->gotoAndStop(2);
    area = theStage().takeChangedArea(everything);
    // Frame 2 fills only the lower 20 units, but frame 1 filled all 40, so the upper half has to
    // be drawn again to remove it.
    EXPECT_TRUE(near(area, {300, 400, 10, 40}))
        << "the frame it left is drawn over: " << area.y << " " << area.height;

    // A picture shows at its own size: clearing it draws again all it covered.
    auto holder = root->placePicture("cover", 20, 300, 10, 10, "http://pics/cover.jpg");
    // The holder was placed as 10 by 10 but the picture is 200 by 100, and the area expected after
    // clear() is the picture's.
    fake.pictures.complete("http://pics/cover.jpg", 200, 100);
    theStage().takeChangedArea(everything);
    holder->clear();
    area = theStage().takeChangedArea(everything);
    EXPECT_TRUE(near(area, {20, 300, 200, 100})) << area.width << "x" << area.height;

    // A loop whose frames all show the same, and a text set to what it says, draw nothing again.
    root->clip("title")->setText("name", "Nova Lark");
    theStage().takeChangedArea(everything);
    // Two seconds are 48 frames, two full runs of the 24-frame title clip, and its text is on
    // every one of them.
    fake.clock.advance(2000);
    root->clip("title")->setText("name", "Nova Lark");
    area = theStage().takeChangedArea(everything);
    EXPECT_FALSE(everything);
    EXPECT_TRUE(area.isEmpty()) << area.x << "," << area.y << " " << area.width << "x" << area.height;
    root->clip("title")->setText("name", "Nova Lark Live");
    area = theStage().takeChangedArea(everything);
    // The clip stands at y 600 and its text at y 20 within it, so the area is in stage
    // coordinates, at y 620.
    EXPECT_TRUE(near(area, {20, 620, 440, 40})) << area.y << " " << area.height;

    theStage().markChanged();
    theStage().takeChangedArea(everything);
    EXPECT_TRUE(everything);
    // The flag is written on every call, so it goes back to false here although the call before
    // set it.
    area = theStage().takeChangedArea(everything);
    EXPECT_FALSE(everything);
    EXPECT_TRUE(area.isEmpty()) << "taking the area clears it";
}

} // namespace

namespace {

// A surface's new picture is an area apart for a platform that repaints pictures on their own, and an
// ordinary changed area for one that does not ask; a stage never asked keeps only a few apart.
TEST_F(StageTest, redrawnAreasComeApartOrAmongTheChangedOnes) {
    addLayout("clip Root\n");
    // Replaces the stage made in SetUp, so the fixture's root pointer no longer points to a living
    // clip and is not used in this test.
    ASSERT_TRUE(start("Root"));
    bool everything = false;
    theStage().takeChangedArea(everything);
    // Areas are 40 wide and start 50 apart, so neighbours never touch and each can be told from
    // the next.
    auto surface = [](int i) { return stage::Rect{10.0 + 50 * i, 20, 40, 30}; };

    theStage().markRedrawn(surface(0));
    theStage().markRedrawn(surface(0));
    // The same area marked twice comes back once. Having been taken here, it does not appear among
    // the changed areas afterwards.
    EXPECT_EQ(theStage().takeRedrawnAreas(), std::vector<stage::Rect>{surface(0)});
    EXPECT_TRUE(theStage().takeChangedArea(everything).isEmpty());

    theStage().markRedrawn(surface(1));
    const stage::Rect changed = theStage().takeChangedArea(everything); // with the stage's small margin
    EXPECT_FALSE(everything);
    // Surface 1 covers x 60 to 100. A width under 50 allows for the margin but shows that surface
    // 0 is not in the area again.
    EXPECT_TRUE(changed.x <= 60 && changed.x + changed.width >= 100 && changed.width < 50) << changed.x;
    EXPECT_TRUE(theStage().takeRedrawnAreas().empty());

    for (int i = 0; i < 10; ++i) {
        theStage().markRedrawn(surface(i));
    }
    // The order matters: asking for the changed area first would fold in the areas still kept
    // apart, as the step above shows.
    const std::vector<stage::Rect> apart = theStage().takeRedrawnAreas();
    const stage::Rect folded = theStage().takeChangedArea(everything);
    EXPECT_LE(apart.size(), 8u);
    EXPECT_FALSE(folded.isEmpty()) << "the areas beyond those kept apart are changed ones";
    for (int i = 0; i < 10; ++i) {
        const stage::Rect own = surface(i);
        // Whatever the split, no area may be lost: each must be in the list or inside the folded
        // one. Comparing x is enough, as all of them share the same y and height.
        const bool inFolded = own.x >= folded.x && own.x + own.width <= folded.x + folded.width;
        EXPECT_TRUE(inFolded || std::find(apart.begin(), apart.end(), own) != apart.end()) << i;
    }
}

} // namespace
