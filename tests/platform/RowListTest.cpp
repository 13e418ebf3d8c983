/*
 * Runs two scrolling lists and their scroll bars on the fake platform, with real pointer events
 * instead of direct calls to their handlers. The picture-like rows come from a RowList that fills
 * a few clips through a callback, while the plain text rows belong to a ListControl. SetUp adds
 * both layouts before it starts the stage, then gives the list ten thousand rows. The tests scroll
 * by offset, tap, drag, wheel or scroll bar, and read back the offset, the row titles or the
 * chosen indexes.
 */
#include "StageFixture.h"

#include "platform/stage/RowList.h"

#include <set>
#include <string>
#include <vector>

namespace {

// The sizes set the numbers expected below: tracks spans stage y 100 to 500 and shows 400 / 50 = 8
// rows, songs spans 520 to 616 and shows 96 / 24 = 4.
const char* kScreenLayout = R"(
clip Screen frames=1
list tracks at=0,100 size=300,400 row=TrackRow row-height=50
scrollbar bar at=300,100 size=12,400 target=tracks
list songs at=0,520 size=300,96 row-height=24
scrollbar songs_bar at=300,520 size=12,96 target=songs
)";

const char* kRowLayout = R"(
clip TrackRow frames=1
rect - at=0,0 size=300,50 fill=#202020
text title at=10,10 size=280,30
)";

class RowListTest : public StageFixture {
protected:
    void SetUp() override {
        addLayout(kScreenLayout, "Screen.layout");
        addLayout(kRowLayout, "TrackRow.layout");
        root = start("Screen");
        ASSERT_NE(root, nullptr);
        list = root->find<stage::RowList>("tracks");
        ASSERT_NE(list, nullptr);
        // The callback must write whatever depends on the index, because the same clip is filled
        // again for other rows as the list scrolls.
        list->setRows(10'000, [](stage::Clip& row, int index) {
            row.setText("title", "Track " + std::to_string(index));
        });
        list->setOnChoose([this](int index) { chosen.push_back(index); });
    }
    // Gives the title of the row at x 150 and the given stage y. The hit may be a rectangle or
    // text inside a row, so the loop climbs to the direct child of the list's content. A point off
    // the rows climbs to null and gives "(none)".
    std::string titleAt(double stageY) {
        auto* hit = theStage().hitTest({150, stageY});
        while (hit && hit->parent() != list->content()) {
            hit = hit->parent();
        }
        auto* row = dynamic_cast<stage::Clip*>(hit);
        return row ? row->textOf("title") : std::string("(none)");
    }
    // Collects the addresses of the row clips, so that two calls can tell reused clips from newly
    // made ones.
    std::set<const stage::DisplayObject*> rowClips() {
        std::set<const stage::DisplayObject*> out;
        for (const auto& child : list->content()->children()) {
            out.insert(child.get());
        }
        return out;
    }
    stage::Clip* root = nullptr;
    stage::RowList* list = nullptr;
    std::vector<int> chosen;
};

TEST_F(RowListTest, tenThousandRowsMakeOnlyTheRowClipsInViewAndReuseThemWhileScrolling) {
    // 400 high, rows of 50: eight rows in view, nine while one is cut at each edge.
    EXPECT_EQ(list->rowClipCount(), 8u);
    EXPECT_DOUBLE_EQ(list->maxScrollOffset(), 10'000 * 50 - 400);
    EXPECT_EQ(titleAt(110), "Track 0");
    const auto madeAtFirst = rowClips();
    // Steps of 17 seldom land on a row edge. The last offset is 4998, which cuts rows 99 and 107
    // and so needs nine clips.
    for (double offset = 0; offset <= 5000; offset += 17) {
        list->scrollTo(offset);
    }
    EXPECT_EQ(list->rowClipCount(), 9u);
    EXPECT_EQ(rowClips().size(), 9u) << "no row clip was added after the ninth";
    for (const auto* clip : madeAtFirst) {
        EXPECT_TRUE(rowClips().count(clip)) << "the first clips are still the ones in use";
    }
    // Offset 499,575 puts stage y 110 at content y 499,585, in row 9991, and y 495 at 499,970, in
    // row 9999.
    list->scrollTo(499'600 - 25); // the end, less half a row
    EXPECT_EQ(titleAt(110), "Track 9991");
    EXPECT_EQ(titleAt(495), "Track 9999");
    EXPECT_EQ(list->rowClipFor(9999)->y(), 9999 * 50);
    EXPECT_EQ(list->rowClipFor(0), nullptr) << "row 0 is out of view: no clip shows it";
    EXPECT_EQ(list->rowClipCount(), 9u);
}

TEST_F(RowListTest, aTapChoosesTheRowUnderItAndADragChoosesNothing) {
    // Row 5 covers content y 250 to 300, so at this offset it is fully in view at stage y 225 to
    // 275.
    list->scrollTo(125);
    ASSERT_TRUE(fake::tap(theStage(), *list->rowClipFor(5)));
    EXPECT_EQ(chosen, (std::vector<int>{5}));
    fake::drag(fake.clock, theStage(), {150, 300}, {150, 100}, 10, 16);
    EXPECT_EQ(chosen, (std::vector<int>{5})) << "the fling chose no row";
    EXPECT_DOUBLE_EQ(list->scrollOffset(), 125 + 200);
    fake.clock.advance(11'000);
    EXPECT_GT(list->scrollOffset(), 325) << "thrown on after the release";
    EXPECT_EQ(list->rowClipCount(), 9u);
}

TEST_F(RowListTest, aShorterCountRefillsAndKeepsTheWindowInsideTheList) {
    list->scrollTo(2000);
    // Twelve rows are 600 high, which leaves a largest offset of 200. Stage y 110 is then content
    // y 210, in row 4.
    list->setRowCount(12);
    EXPECT_DOUBLE_EQ(list->scrollOffset(), 12 * 50 - 400);
    EXPECT_EQ(titleAt(110), "Track 4");
    // Three rows are 150 high, less than the window, so the offset falls to 0. Stage y 260 is
    // content y 160, just past them.
    list->setRows(3,
                  [](stage::Clip& row, int index) { row.setText("title", "New " + std::to_string(index)); });
    EXPECT_DOUBLE_EQ(list->scrollOffset(), 0);
    EXPECT_EQ(titleAt(110), "New 0");
    EXPECT_EQ(titleAt(260), "(none)") << "no clip shows past the last row";
}

TEST_F(RowListTest, scrollBarFollowsAndMovesARowListOrATextList) {
    auto* bar = root->find<stage::ScrollBar>("bar");
    ASSERT_NE(bar->target(), nullptr);
    // In proportion the thumb would be 400 * 400 / 500,000 = 0.32 high, so a least height applies.
    EXPECT_EQ(bar->thumb().height, 12) << "10,000 rows: the thumb is as short as the bar is wide";
    list->scrollTo(list->maxScrollOffset() / 2);
    EXPECT_NEAR(bar->thumb().y, (400 - 12) / 2.0, 1e-9);
    // A tap at the track's bottom brings the end into view.
    ASSERT_TRUE(fake::tap(theStage(), *bar));
    // This point is 399 down the bar, beyond the 388 where the thumb's top edge has to stop.
    theStage().pointerDown({306, 499});
    theStage().pointerUp({306, 499});
    EXPECT_DOUBLE_EQ(list->scrollOffset(), list->maxScrollOffset());

    auto* songs = root->find<stage::ListControl>("songs");
    auto* songsBar = root->find<stage::ScrollBar>("songs_bar");
    std::vector<stage::ListControl::Item> items;
    for (int i = 0; i < 20; ++i) {
        items.push_back({"Song " + std::to_string(i), std::to_string(i)});
    }
    songs->setItems(items);
    EXPECT_NEAR(songsBar->thumb().height, 96 * 4.0 / 20, 1e-9) << "four of twenty rows show";
    // The press is 2 units down the bar, within the 19.2-high thumb, so it grips the thumb. Moving
    // 93 units exceeds the 76.8 of free travel and stops at the end.
    theStage().pointerDown({306, 520 + 2});
    theStage().pointerMove({306, 615});
    theStage().pointerUp({306, 615});
    EXPECT_EQ(songs->firstVisibleRow(), 16) << "the thumb dragged to the end shows the last four";
}

TEST_F(RowListTest, textListTapsChooseDragsAndTheWheelScrollByRows) {
    auto* songs = root->find<stage::ListControl>("songs");
    std::vector<stage::ListControl::Item> items;
    for (int i = 0; i < 20; ++i) {
        items.push_back({"Song " + std::to_string(i), std::to_string(i)});
    }
    songs->setItems(items);
    std::vector<int> selected;
    songs->setOnSelect([&](int row) { selected.push_back(row); });
    ASSERT_TRUE(fake::tap(theStage(), *songs)); // the centre: row 2 of four
    EXPECT_EQ(selected, (std::vector<int>{2}));
    theStage().pointerDown({150, 600});
    theStage().pointerMove({150, 590});
    theStage().pointerMove({150, 528});
    theStage().pointerUp({150, 528});
    EXPECT_EQ(songs->firstVisibleRow(), 3) << "72 units up: three rows";
    EXPECT_EQ(selected, (std::vector<int>{2})) << "the drag selected nothing";
    // A negative wheel step moves towards later rows and a positive one back. 24 units are one
    // row, and 5 units still count as one.
    EXPECT_TRUE(theStage().wheel({150, 560}, -24));
    EXPECT_EQ(songs->firstVisibleRow(), 4);
    EXPECT_TRUE(theStage().wheel({150, 560}, 5));
    EXPECT_EQ(songs->firstVisibleRow(), 3) << "a small step still moves a row";
}

} // namespace
