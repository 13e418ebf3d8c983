/*
 * Plays pointer presses, moves and wheel turns on a stage and checks who receives them: a button
 * as a click, or a scroll view as a drag. The main fixture puts a 200-high scroll view with 500
 * units of content below a plain button, and counts clicks and cancels through callbacks. Time
 * comes from the fake clock, so the speed of a release follows from how far the clock was advanced
 * between moves. The last test uses the base fixture with layouts of its own and asks which areas
 * are drawn over an input field.
 */
#include "StageFixture.h"

#include "platform/stage/ScrollView.h"

#include <string>
#include <vector>

namespace {

const char* kPanelLayout = R"(
clip Panel frames=1
button go at=0,0 size=100,40 text="Go"
clip list at=0,100 size=200,200 class=ScrollView content=Lines
)";

// Row 9 ends at 450 + 50 = 500, which in a 200-high window leaves 300 units to scroll. The gap
// between rows 1 and 9 holds nothing to press.
const char* kLinesLayout = R"(
clip Lines frames=1
button row0 at=0,0 size=200,50 text="Row 0"
button row1 at=0,50 size=200,50 text="Row 1"
button row9 at=0,450 size=200,50 text="Row 9"
)";

class GestureTest : public StageFixture {
protected:
    void SetUp() override {
        addLayout(kPanelLayout, "Panel.layout");
        addLayout(kLinesLayout, "Lines.layout");
        root = start("Panel");
        ASSERT_NE(root, nullptr);
        list = dynamic_cast<stage::ScrollView*>(root->child("list"));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->content(), nullptr);
        // The rows belong to the class Lines that the view loads as its content, so the path leads
        // through `content` and the class name.
        row0 = theStage().findByPath("Panel/list/content/Lines/row0");
        ASSERT_NE(row0, nullptr);
        row0->setOnClick([this] { ++rowClicks; });
        row0->setOnCancel([this] { ++rowCancels; });
        root->onClick("go", [this] { ++goClicks; });
    }
    // Advances 16 ms before each move and before the release, so the moves have a speed. The
    // release point is given apart from the moves, so a press can come back onto its button after
    // straying.
    void press(stage::Point at, std::vector<stage::Point> moves, stage::Point release) {
        theStage().pointerDown(at);
        for (auto p : moves) {
            fake.clock.advance(16);
            theStage().pointerMove(p);
        }
        fake.clock.advance(16);
        theStage().pointerUp(release);
    }
    stage::Clip* root = nullptr;
    stage::ScrollView* list = nullptr;
    stage::DisplayObject* row0 = nullptr;
    int rowClicks = 0;
    int rowCancels = 0;
    int goClicks = 0;
};

TEST_F(GestureTest, aPressThatMovesPastTheThresholdIsADragAndNoClick) {
    struct Case {
        double dy;
        bool drag;
    };
    // Within the threshold (8 design units) a wobble stays a tap.
    for (const Case& c : {Case{0, false}, Case{stage::kDragThreshold, false},
                          Case{stage::kDragThreshold + 1, true}, Case{-40, true}}) {
        // The counters and the scroll position are set afresh so that a case does not see the
        // clicks or the motion of the one before. At offset 20 row 0 lies at 80 to 130, cut off at
        // the window's top, and a press at 115 can stray 8 either way without leaving its visible
        // part.
        rowClicks = rowCancels = 0;
        list->scrollTo(20);
        list->stopThrow();
        // Row 0 shows from the window's top (100) to 130.
        press({50, 115}, {{50, 115 + c.dy / 2}, {50, 115 + c.dy}}, {50, 115 + c.dy});
        EXPECT_EQ(rowClicks, c.drag ? 0 : 1) << "moved " << c.dy;
        EXPECT_EQ(rowCancels, c.drag ? 1 : 0) << "moved " << c.dy;
    }
}

// Row 1 lies at 150 to 200 on the stage, so the press at 175 first puts it down. The offset then
// follows the full way from the press, the threshold included: 175 to 150 gives 25, and 175 to 60
// gives 115.
TEST_F(GestureTest, aDragMovesTheScrollViewAndCancelsTheButtonsPress) {
    auto* row1 = static_cast<stage::Button*>(theStage().findByPath("Panel/list/content/Lines/row1"));
    theStage().pointerDown({50, 175});
    EXPECT_EQ(row1->state(), stage::Button::State::Down);
    theStage().pointerMove({50, 150});
    EXPECT_TRUE(theStage().isDragging());
    EXPECT_EQ(row1->state(), stage::Button::State::Up) << "the cancelled button springs back";
    EXPECT_DOUBLE_EQ(list->scrollOffset(), 25);
    theStage().pointerMove({50, 60}); // the pointer may leave the window: the drag goes on
    EXPECT_DOUBLE_EQ(list->scrollOffset(), 115);
    // 675 units above the press, far more than the 300 there are to scroll.
    theStage().pointerMove({50, -500});
    EXPECT_DOUBLE_EQ(list->scrollOffset(), list->maxScrollOffset()) << "not elastic: clamped";
    EXPECT_DOUBLE_EQ(list->maxScrollOffset(), 300);
    theStage().pointerUp({50, -500});
    EXPECT_FALSE(theStage().isDragging());
}

TEST_F(GestureTest, aDragOutsideAnyScrollingObjectStillGivesNoClick) {
    // The release at 30 is still on the button, so it is the 20-unit move that costs the click.
    // The second press moves 3 across and 4 down, 5 in all, which is under the threshold of 8.
    press({50, 20}, {{50, 40}}, {50, 30});
    EXPECT_EQ(goClicks, 0);
    press({50, 20}, {{53, 24}}, {53, 24});
    EXPECT_EQ(goClicks, 1);
}

TEST_F(GestureTest, wheelScrollsWhatIsUnderThePointer) {
    EXPECT_TRUE(theStage().wheel({50, 150}, -40));
    EXPECT_DOUBLE_EQ(list->scrollOffset(), 40);
    // From 40 this would lead to −60; the view stops at 0 and still reports the wheel as used.
    EXPECT_TRUE(theStage().wheel({50, 150}, 100));
    EXPECT_DOUBLE_EQ(list->scrollOffset(), 0);
    EXPECT_FALSE(theStage().wheel({50, 20}, -40)) << "nothing scrolls over the Go button";
    EXPECT_FALSE(theStage().wheel({300, 150}, -40)) << "nor beside the window";
}

TEST_F(GestureTest, rowsOutsideTheWindowAreNeitherHitNorTappable) {
    // Row 9 lies at 450..500 of the content: below the 200-high window until scrolled.
    EXPECT_EQ(theStage().hitTest({50, 100 + 460}), nullptr);
    // Row 9 now lies at 250 to 300 on the stage, so the same content point, 460, is found at 260.
    list->scrollTo(300);
    ASSERT_NE(theStage().hitTest({50, 100 + 160}), nullptr);
    EXPECT_EQ(theStage().hitTest({50, 100 + 160})->name(), "row9");
    list->scrollTo(60); // row 1 now straddles the window's top edge, at 90..140
    EXPECT_EQ(theStage().hitTest({50, 95}), nullptr) << "content above the window is cut off";
    ASSERT_NE(theStage().hitTest({50, 105}), nullptr);
    EXPECT_EQ(theStage().hitTest({50, 105})->name(), "row1");
}

TEST_F(GestureTest, aFlingThrowsTheContentOnAndAPressStopsIt) {
    list->setElastic(true);
    // The view does not start the throw by itself in this test: the handler passes the speed on to
    // `throwWith`. The speed is that of the scroll offset, positive as the pointer moves up.
    list->setOnRelease([this](double velocity) {
        EXPECT_NEAR(velocity, 625, 1) << "10 units every 16 ms";
        list->throwWith(velocity);
    });
    fake::drag(fake.clock, theStage(), {50, 280}, {50, 230}, 5, 16);
    EXPECT_TRUE(list->isThrowing());
    const double releasedAt = list->scrollOffset();
    stepFrames(6);
    const double moving = list->scrollOffset();
    EXPECT_GT(moving, releasedAt);
    // The press alone ends the throw, before its release; three seconds later the content has not
    // moved on.
    theStage().pointerDown({50, 150});
    EXPECT_FALSE(list->isThrowing());
    theStage().pointerUp({50, 150});
    fake.clock.advance(3000);
    EXPECT_DOUBLE_EQ(list->scrollOffset(), moving);
    EXPECT_EQ(rowClicks, 0);
}

TEST_F(GestureTest, elasticEdgesMoveHalfThePointersDistanceAndSettleBack) {
    list->setElastic(true);
    theStage().pointerDown({50, 150});
    fake.clock.advance(16);
    theStage().pointerMove({50, 250}); // 100 past the top
    EXPECT_DOUBLE_EQ(list->scrollOffset(), -50);
    EXPECT_DOUBLE_EQ(list->content()->y(), 50);
    // The pause comes before the release, so the velocity is zero and what follows is purely the
    // return from the edge, done within 400 ms.
    fake.clock.advance(200); // stood still: no speed left
    theStage().pointerUp({50, 250});
    EXPECT_NEAR(list->velocity(), 0, 1e-9);
    fake.clock.advance(400);
    EXPECT_DOUBLE_EQ(list->scrollOffset(), 0) << "back at the top";
}

} // namespace

namespace {

TEST_F(StageFixture, areasDrawnOverAFieldAreWhatLaterDrawingCoversCutToTheirMasks) {
    // The caption ends at 98, above the field's top at 100, and still counts, so areas are not
    // filtered by overlap. Drawer positions are shifted by the drawer's x of 100. `cut` is 300 by
    // 300 but shows through its mask `window`, which leaves 100 by 110 at (100, 0); `window` adds
    // no area of its own.
    addLayout(R"(
clip Form frames=1
rect - at=0,0 size=480,800 fill=#000000
input email at=40,100 size=400,40
text caption at=40,80 size=400,18 text="E-mail"
text empty at=40,100 size=400,40
clip drawer at=100,0 class=Drawer
)",
              "Form.layout");
    addLayout(R"(
clip Drawer frames=1
rect panel at=0,120 size=200,300 fill=#202020
rect window at=0,0 size=100,110
rect cut at=0,0 size=300,300 fill=#ffffff mask=window
)",
              "Drawer.layout");
    auto* form = start("Form");
    const auto* email = form->child("email");
    const auto areas = theStage().areasDrawnOver(*email);
    struct Expected {
        double x, y, w, h;
    };
    // The caption (above the field in drawing order) counts wherever it is; the empty text draws nothing;
    // the background below the field does not count.
    const std::vector<Expected> expected = {{40, 80, 400, 18}, {100, 120, 200, 300}, {100, 0, 100, 110}};
    ASSERT_EQ(areas.size(), expected.size());
    for (std::size_t i = 0; i < areas.size(); ++i) {
        EXPECT_DOUBLE_EQ(areas[i].x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(areas[i].y, expected[i].y) << i;
        EXPECT_DOUBLE_EQ(areas[i].width, expected[i].w) << i;
        EXPECT_DOUBLE_EQ(areas[i].height, expected[i].h) << i;
    }
    form->child("drawer")->setVisible(false);
    EXPECT_EQ(theStage().areasDrawnOver(*email).size(), 1u) << "a hidden drawer covers nothing";
}

} // namespace
