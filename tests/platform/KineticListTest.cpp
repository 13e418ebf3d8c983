/*
 * Exercises a list that is dragged, thrown, wheeled and moved by keys inside a masked window. Test
 * screens build their rows in frame 1, calling `setUp` before `addRow`, and the tests then drive
 * the pointer, the fake clock and the frames by hand. A throw moves the content only as frames
 * run, so the helpers step frames until it ends and read `contentY` between them. `contentY` falls
 * as the list scrolls towards its end: it rests between `top()` and `top() - overlap()`, and
 * passes these limits only for a while. The last screen takes its geometry from a layout instead
 * of constants.
 */
#include "StageFixture.h"

#include "platform/fake/FakePlatform.h"
#include "platform/stage/Fling.h"
#include "platform/stage/KineticList.h"
#include "platform/stage/RowStop.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One geometry serves the tests below. Rows are 80 high but 100 apart, so a 400-high window shows
// four in full and the gaps between them belong to no row.
constexpr stage::Rect kWindow{20, 50, 300, 400};
constexpr double kRowX = 10;
constexpr double kFirstY = 5;
constexpr double kSpacing = 100;
constexpr double kRowHeight = 80;

// A screen whose list shows as many rows as the test asks for, each 200 × 80, and records taps.
class ListScreen : public stage::Clip {
public:
    ListScreen() {
        onFrame(1, [this] {
            list.setUp();
            for (int k = 0; k < rowsToShow; ++k) {
                auto row = std::make_shared<stage::Clip>();
                auto face = std::make_shared<stage::Shape>();
                // The shape gives the row its size: without it the row would have no area to tap
                // and no height to add to the overlap.
                face->setSize(200, kRowHeight);
                row->addChild(face, stage::ChildLifetime::Clip);
                // `k` is captured by value, since the tap comes long after the loop has ended.
                row->setOnClick([this, k] { tapped.push_back(k); });
                list.addRow(row);
            }
        });
    }
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }

    // Static because the registry creates the screen, which leaves no way to pass a count to the
    // constructor. It has to be set before the screen starts, as frame 1 reads it.
    static inline int rowsToShow = 0;
    stage::KineticList list{*this, {kWindow, kRowX, kFirstY, kSpacing}};
    std::vector<int> tapped;
};

class KineticListTest : public StageFixture {
protected:
    // Sets the row count before starting the screen. The result is null if the screen does not
    // start or is of another class, so callers keep it in `screen`, which `runThrow` reads.
    ListScreen* show(int rows) {
        ListScreen::rowsToShow = rows;
        registry.add<ListScreen>("ListScreen");
        addLayout("clip ListScreen frames=1\n", "ListScreen.layout");
        return dynamic_cast<ListScreen*>(start("ListScreen"));
    }
    // Presses at y, then moves the pointer to each y in turn, one every stepMs.
    void pressAndMove(double fromY, std::vector<double> ys, int stepMs = 16) {
        // The clock advances before each move but not after the last, so a release that follows at
        // once carries the speed of the moves. A test that wants the pointer to stand still
        // advances the clock itself in between.
        theStage().pointerDown({150, fromY});
        for (double y : ys) {
            fake.clock.advance(stepMs);
            theStage().pointerMove({150, y});
            lastY = y;
        }
    }
    void release() { theStage().pointerUp({150, lastY}); }
    // Runs frames until the throw ends; gives the time it took, or -1 after 20 s.
    std::int64_t runThrow(double* lowest = nullptr, double* highest = nullptr) {
        const std::int64_t started = fake.clock.monotonicMs();
        while (screen->list.isThrowing()) {
            stepFrames(1);
            if (lowest) {
                *lowest = std::min(*lowest, screen->list.contentY());
            }
            if (highest) {
                *highest = std::max(*highest, screen->list.contentY());
            }
            // The limit turns a throw that does not end into a failed expectation instead of an
            // endless loop.
            if (fake.clock.monotonicMs() - started > 20'000) {
                return -1;
            }
        }
        return fake.clock.monotonicMs() - started;
    }

    ListScreen* screen = nullptr;
    double lastY = 0;
};

TEST_F(KineticListTest, rowsSitAtFirstYPlusSpacingsInTheContentAtTheWindowsCorner) {
    screen = show(12);
    ASSERT_NE(screen, nullptr);
    stage::Clip* content = screen->list.content();
    ASSERT_NE(content, nullptr);
    EXPECT_DOUBLE_EQ(content->x(), kWindow.x);
    EXPECT_DOUBLE_EQ(content->y(), kWindow.y);
    ASSERT_EQ(content->children().size(), 12u);
    for (int k = 0; k < 12; ++k) {
        EXPECT_DOUBLE_EQ(content->children()[k]->x(), kRowX) << k;
        EXPECT_DOUBLE_EQ(content->children()[k]->y(), kFirstY + kSpacing * k) << k;
    }
    // The last row's lower edge is at 5 + 1100 + 80 = 1185 in the content; less the window's 400
    // this leaves 785 to scroll. The spacing after the last row does not count.
    EXPECT_DOUBLE_EQ(screen->list.overlap(), kFirstY + 11 * kSpacing + kRowHeight - kWindow.height);
    // The mask keeps the rows below the window out of hit-testing, and rows wholly outside it are not drawn.
    EXPECT_EQ(theStage().hitTest({kWindow.x + kRowX + 50, kWindow.y + kWindow.height + 30}), nullptr);
    auto shownRows = [&] {
        std::vector<int> shown;
        for (int k = 0; k < 12; ++k) {
            if (content->children()[k]->visible()) {
                shown.push_back(k);
            }
        }
        return shown;
    };
    // Row 4 starts at 405, just below the 400-high window. After the throw the content is 785
    // higher: row 7 ends at 785 − 785 = 0, exactly at the window's top, and counts as outside,
    // while row 11 ends at 400.
    EXPECT_EQ(shownRows(), (std::vector<int>{0, 1, 2, 3}));
    screen->list.throwWith(-1000); // travels 1000 / 600 × 1000 ≈ 1667 units, to the end (overlap 785)
    runThrow();
    EXPECT_EQ(shownRows(), (std::vector<int>{8, 9, 10, 11}));
}

TEST_F(KineticListTest, beyondTheTopTheContentMovesHalfThePointersWayAndTheReleaseBringsItBack) {
    screen = show(20);
    const double top = screen->list.top();
    // Moves 100 down from the resting position, so the whole way lies beyond the top and is
    // halved.
    pressAndMove(200, {220, 260, 300});
    EXPECT_DOUBLE_EQ(screen->list.contentY(), top + 50) << "100 past the top shows 50 past it";
    release();
    // The return is itself a throw, so `isThrowing` holds until the content is back at the top.
    EXPECT_GT(runThrow(), 0);
    EXPECT_DOUBLE_EQ(screen->list.contentY(), top);
}

TEST_F(KineticListTest, contentShorterThanTheWindowHasNoOverlapAndAlwaysRestsAtTheTop) {
    screen = show(2);
    const double top = screen->list.top();
    // Two rows end at 185, well short of 400. The difference would be negative, but the overlap
    // stops at 0, which makes the top and the end the same position.
    EXPECT_DOUBLE_EQ(screen->list.overlap(), 0);
    struct Case {
        const char* what;
        std::vector<double> ys;
        double shownAtEnd;
    };
    // With no range to move in, each way is halved at once: 200 to 100 shows 50, and 200 to 0
    // shows 100. The flicks cover up to 80 units in 40 ms, so the return has to work against a
    // real speed too.
    const Case cases[] = {
        {"pulled up slowly", {180, 150, 120, 100}, top - 50},
        {"pulled down slowly", {220, 250, 280, 300}, top + 50},
        {"flicked up", {160, 80, 0}, top - 100},
        {"flicked down", {260, 340, 400}, top + 100},
    };
    // A case starts where the one before came to rest, so the check for `top` at the end of the
    // loop also secures the next case.
    for (const Case& c : cases) {
        pressAndMove(200, c.ys, 40);
        EXPECT_DOUBLE_EQ(screen->list.contentY(), c.shownAtEnd) << c.what;
        release();
        // 0 or more means that the throw ended in time; −1 would mean that it was still running
        // after 20 s.
        EXPECT_GE(runThrow(), 0) << c.what;
        EXPECT_DOUBLE_EQ(screen->list.contentY(), top) << c.what;
    }
}

TEST_F(KineticListTest, aReleaseAfterStandingStillThrowsWithNoSpeedAndAFlickThrowsFast) {
    screen = show(40);
    pressAndMove(400, {380, 360, 340, 320, 300, 280, 260, 240, 220, 200});
    // Standing still for 120 ms before the release is what brings the speed down to zero; the
    // moves themselves are the same as in the second drag.
    fake.clock.advance(120);
    release();
    EXPECT_NEAR(screen->list.releaseVelocity(), 0, 1);
    const double stoppedAt = screen->list.contentY();
    runThrow();
    EXPECT_DOUBLE_EQ(screen->list.contentY(), stoppedAt) << "inside the range it stays where it stopped";

    // The same drag let go while moving: 20 units every 16 ms upwards is about −1250 per second.
    pressAndMove(400, {380, 360, 340, 320, 300, 280, 260, 240, 220, 200});
    release();
    // Loose bounds around −1250, as the test fixes the order of the speed and not how it is
    // averaged over the moves.
    EXPECT_LT(screen->list.releaseVelocity(), -900);
    EXPECT_GT(screen->list.releaseVelocity(), -1600);
}

TEST_F(KineticListTest, aThrowStepsFrameByFrameAndComesToRestInsideTheRangeInItsTime) {
    // Forty rows leave 3585 units of overlap. At about −1250 the throw covers 1250² / 600 ≈ 2604
    // after a drag of 100, so it stops by slowing down and not at the end of the list.
    screen = show(40);
    const double top = screen->list.top();
    const double bottom = top - screen->list.overlap();
    pressAndMove(400, {380, 360, 340, 320, 300});
    const double releasedAt = screen->list.contentY();
    release();
    const double velocity = screen->list.releaseVelocity();
    ASSERT_LT(velocity, -500);
    stepFrames(1);
    const double afterOne = screen->list.contentY();
    EXPECT_LT(afterOne, releasedAt);
    stepFrames(1);
    EXPECT_LT(screen->list.contentY(), afterOne);
    // The two frames stepped above belong to the throw as well, at about 42 ms each.
    const std::int64_t took = runThrow() + 2 * 42;
    EXPECT_GE(took, stage::Fling::kShortestMs);
    EXPECT_LE(took, stage::Fling::kLongestMs + 42);
    // Slowing by 300 per second each second: it travels v² / 600.
    EXPECT_NEAR(screen->list.contentY(), releasedAt - velocity * velocity / 600, 1);
    EXPECT_GE(screen->list.contentY(), bottom);
}

TEST_F(KineticListTest, aHardFlickPastTheEndOvershootsForUnderASecondAndRestsAtTheEnd) {
    screen = show(12);
    const double bottom = screen->list.top() - screen->list.overlap();
    screen->list.throwWith(-3000); // would travel 15,000 units
    // Starts from the present position so that `runThrow` can only lower it. The smallest
    // `contentY` is the furthest point reached past the end.
    double lowest = screen->list.contentY();
    const std::int64_t took = runThrow(&lowest);
    EXPECT_LT(lowest, bottom) << "it carried on past the end";
    // The overshoot is bounded by the window and not by the speed: 400 / 8 = 50 units, although
    // the throw would have carried the content thousands further.
    EXPECT_GE(lowest, bottom - kWindow.height / 8);
    EXPECT_DOUBLE_EQ(screen->list.contentY(), bottom);
    EXPECT_GT(took, 0);
    EXPECT_LE(took, stage::Fling::kLongestMs + stage::KineticList::kLongestOvershootMs + 84);
}

TEST_F(KineticListTest, aTapChoosesItsRowADragDoesNotAndAPressStopsAThrow) {
    screen = show(20);
    // The middle of row 2: 50 + 5 + 200 + 40 = 295 on the stage, with the row reaching from 255 to
    // 335, so the 5-unit wobble stays on it.
    const double rowTwoY = kWindow.y + kFirstY + 2 * kSpacing + 40;
    theStage().pointerDown({150, rowTwoY});
    theStage().pointerMove({150, rowTwoY + 5}); // within the drag threshold
    theStage().pointerUp({150, rowTwoY + 5});
    EXPECT_EQ(screen->tapped, std::vector<int>{2});
    EXPECT_DOUBLE_EQ(screen->list.contentY(), screen->list.top()) << "a tap does not move the list";

    fake::drag(fake.clock, theStage(), {150, rowTwoY}, {150, rowTwoY - 120}, 6, 16);
    EXPECT_EQ(screen->tapped, std::vector<int>{2}) << "a drag chooses nothing";
    ASSERT_TRUE(screen->list.isThrowing());
    stepFrames(2);
    // The pointer stays down while ten frames run, which shows that the press ended the throw for
    // good and did not just pause it for a frame.
    theStage().pointerDown({150, 300});
    EXPECT_FALSE(screen->list.isThrowing());
    const double heldAt = screen->list.contentY();
    stepFrames(10);
    EXPECT_DOUBLE_EQ(screen->list.contentY(), heldAt);
    theStage().pointerUp({150, 300});
}

TEST_F(KineticListTest, theKeysMoveASelectionThatScrollsIntoViewAndEnterTapsItsRow) {
    screen = show(20);
    theStage().keyDown(stage::Stage::kTabKey);
    ASSERT_EQ(theStage().focused(), screen->list.window()) << "the list is one stop, not twenty";
    theStage().keyDown(stage::Stage::kTabKey);
    EXPECT_EQ(theStage().focused(), screen->list.window()) << "and its rows are no stops of their own";
    auto* stop = dynamic_cast<stage::RowStop*>(screen->list.window()->focusStop());
    ASSERT_NE(stop, nullptr);
    // Asks for the whole row inside the window, not just a part of it. It is checked straight
    // after the key, with no frame run between, so the scrolling for a key has to be done at once.
    auto rowInView = [this](int row) {
        const stage::Rect bounds =
            screen->list.content()->children()[static_cast<std::size_t>(row)]->globalBounds();
        return bounds.y >= kWindow.y && bounds.y + bounds.height <= kWindow.y + kWindow.height;
    };
    struct Step {
        int key;
        int selected;
    };
    // Four rows fit the window (400 / 100).
    const std::vector<Step> steps = {
        {stage::Stage::kDownKey, 0},    {stage::Stage::kDownKey, 1},  {stage::Stage::kPageDownKey, 5},
        {stage::Stage::kEndKey, 19},    {stage::Stage::kDownKey, 19}, {stage::Stage::kUpKey, 18},
        {stage::Stage::kPageUpKey, 14}, {stage::Stage::kHomeKey, 0},  {stage::Stage::kRightKey, 0}};
    // The steps follow on from each other: Page Down goes four rows, from 1 to 5, and Page Up from
    // 18 to 14, while Down at the last row stays there. Right leaves the selection alone, as this
    // list was not made a strip.
    for (const Step& step : steps) {
        theStage().keyDown(step.key);
        EXPECT_EQ(stop->selectedRow(), step.selected) << "after key " << step.key;
        EXPECT_TRUE(rowInView(step.selected)) << "row " << step.selected << " scrolled into view";
    }
    ASSERT_TRUE(stop->ringArea().has_value());
    theStage().keyDown(stage::Stage::kEndKey);
    theStage().keyDown(stage::Stage::kEnterKey);
    EXPECT_EQ(screen->tapped, std::vector<int>{19});
    EXPECT_EQ(stop->ringArea()->y, screen->list.content()->children()[19]->globalBounds().y);
}

TEST_F(KineticListTest, theWheelScrollsTheContentWithinItsRange) {
    screen = show(20);
    // Twenty rows give an overlap of 1585, so a turn of a million units has to be cut at either
    // end. The window spans x from 20 to 320, which puts the last point, 400, beside it.
    const double low = screen->list.top() - screen->list.overlap();
    EXPECT_TRUE(theStage().wheel({150, 200}, -48));
    EXPECT_DOUBLE_EQ(screen->list.contentY(), screen->list.top() - 48);
    EXPECT_TRUE(theStage().wheel({150, 200}, -1e6));
    EXPECT_DOUBLE_EQ(screen->list.contentY(), low) << "no further than the end";
    EXPECT_TRUE(theStage().wheel({150, 200}, 1e6));
    EXPECT_DOUBLE_EQ(screen->list.contentY(), screen->list.top());
    EXPECT_FALSE(theStage().wheel({400, 200}, 48)) << "outside the window the wheel reaches nothing";
}

TEST_F(KineticListTest, aStripAlsoMovesItsSelectionWithLeftAndRight) {
    // Inherits the ordinary list as well, which sits in the same window; the row count of 0 keeps
    // it empty, so the rows seen here are the strip's.
    struct StripScreen : ListScreen {
        stage::KineticList strip{*this, {kWindow, kRowX, kFirstY, kSpacing}, stage::StopRole::Strip};
    };
    ListScreen::rowsToShow = 0;
    registry.add<StripScreen>("StripScreen");
    addLayout("clip StripScreen frames=1\n", "StripScreen.layout");
    auto* strip = dynamic_cast<StripScreen*>(start("StripScreen"));
    ASSERT_NE(strip, nullptr);
    // The base class sets up its own list in frame 1 but knows nothing of the strip, so the test
    // does it here, before adding rows.
    strip->strip.setUp();
    for (int k = 0; k < 3; ++k) {
        auto row = std::make_shared<stage::Clip>();
        auto caption = std::make_shared<stage::TextField>();
        // The rows have no label given to them; `rowLabel` finds this caption's text inside the
        // row.
        caption->setText("Photo " + std::to_string(k + 1));
        caption->setSize(200, kRowHeight);
        row->addChild(caption, stage::ChildLifetime::Clip);
        strip->strip.addRow(row);
    }
    theStage().setFocus(strip->strip.window());
    auto* stop = dynamic_cast<stage::RowStop*>(strip->strip.window()->focusStop());
    ASSERT_NE(stop, nullptr);
    // The first Right selects row 0, as nothing was selected before, and the second goes on to row
    // 1.
    theStage().keyDown(stage::Stage::kRightKey);
    theStage().keyDown(stage::Stage::kRightKey);
    EXPECT_EQ(stop->selectedRow(), 1);
    theStage().keyDown(stage::Stage::kLeftKey);
    EXPECT_EQ(stop->selectedRow(), 0);
    EXPECT_EQ(strip->strip.rowLabel(2), "Photo 3") << "a row reads as what it shows";
}

// A list whose window and rows its layout gives.
class LaidOutListScreen : public stage::Clip {
public:
    LaidOutListScreen() {
        onFrame(1, [this] {
            list.setUp();
            for (int k = 0; k < 2; ++k) {
                list.addRow(std::make_shared<stage::Clip>());
            }
        });
    }
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }
    // Named by a control instead of given a geometry: the rectangle of that name supplies the
    // window by its position and size, and the row offsets by its own keys.
    stage::KineticList list{*this, "list_window"};
};

TEST_F(StageFixture, aListTakesItsWindowAndRowsFromTheLayoutOrBuildsNothingWithoutThem) {
    registry.add<LaidOutListScreen>("LaidOutListScreen");
    addLayout("clip LaidOutListScreen frames=1\n"
              "rect list_window at=20,50 size=300,400 row-x=10 first-row-y=5 row-spacing=100\n",
              "LaidOutListScreen.layout");
    auto* screen = dynamic_cast<LaidOutListScreen*>(start("LaidOutListScreen"));
    ASSERT_NE(screen, nullptr);
    const stage::KineticGeometry& geometry = screen->list.geometry();
    EXPECT_EQ(geometry.window.x, 20);
    EXPECT_EQ(geometry.window.y, 50);
    EXPECT_EQ(geometry.window.width, 300);
    EXPECT_EQ(geometry.window.height, 400);
    ASSERT_NE(screen->list.content(), nullptr);
    EXPECT_EQ(screen->list.content()->y(), 50);
    ASSERT_EQ(screen->list.content()->children().size(), 2u);
    EXPECT_EQ(screen->list.content()->children()[1]->x(), 10);
    // The first row's y plus one spacing, 5 + 100, measured inside the content and so without the
    // window's 50.
    EXPECT_EQ(screen->list.content()->children()[1]->y(), 105);

    // The same class under another name, so that it gets a layout without the rectangle. Its frame
    // 1 still calls `setUp` and adds two rows, so both calls have to cope with having no content.
    registry.add<LaidOutListScreen>("BareListScreen");
    addLayout("clip BareListScreen frames=1\n", "BareListScreen.layout");
    auto* bare = dynamic_cast<LaidOutListScreen*>(start("BareListScreen"));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->list.content(), nullptr) << "no window in the layout: nothing to show rows in";
    EXPECT_TRUE(fake.log.contains("BareListScreen: no 'list_window' in the layout"));
}

} // namespace
