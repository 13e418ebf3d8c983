// What the platform is told to draw again: changes far apart stay apart, changes that meet are one, and a
// burst of scattered changes is held to a few rectangles that still cover every one of them.

#include "platform/stage/DamageArea.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using stage::Rect;

// The margin DamageArea adds round each change.
constexpr double kMargin = 2;

// The smallest area that may be reported for a change: {0, 0, 10, 10} becomes {-2, -2, 14, 14}.
Rect grown(const Rect& r) {
    return {r.x - kMargin, r.y - kMargin, r.width + 2 * kMargin, r.height + 2 * kMargin};
}

// Shared edges count as covered, so an area exactly as large as the grown change passes.
bool covers(const Rect& outer, const Rect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.width >= inner.x + inner.width &&
           outer.y + outer.height >= inner.y + inner.height;
}

// Rectangles that merely touch along an edge count as meeting, so reported areas must have a real
// gap between them.
bool meet(const Rect& a, const Rect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

std::string describe(const std::vector<Rect>& areas) {
    std::string out;
    for (const Rect& r : areas) {
        out += std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
               std::to_string(r.height) + "; ";
    }
    return out;
}

struct Case {
    const char* name;
    std::vector<Rect> changes;
    // The exact number of rectangles expected once all the changes are in.
    std::size_t areas;
};

TEST(DamageAreaTest, keepsChangesFarApartApartJoinsThoseThatMeetAndCoversEveryChange) {
    // In the margins row the gap of 3 closes once both are grown: the first then ends at 12 and
    // the second starts at 11. In the bridge row the third change grows to span 3 to 107, reaching
    // the first, which ends at 12, and the second, which starts at 98. Joining it to only one of
    // them would leave two areas that meet.
    const Case cases[] = {
        {"meters and a seek bar far below", {{36, 246, 10, 40}, {140, 306, 200, 10}}, 2},
        {"overlapping", {{0, 0, 50, 50}, {40, 40, 50, 50}}, 1},
        {"within the margins of each other", {{0, 0, 10, 10}, {13, 0, 10, 10}}, 1},
        // The third meets both the others: all three become one.
        {"a bridge between two", {{0, 0, 10, 10}, {100, 0, 10, 10}, {5, 2, 100, 4}}, 1},
        {"six scattered",
         {{0, 0, 5, 5}, {100, 0, 5, 5}, {200, 0, 5, 5}, {0, 100, 5, 5}, {0, 200, 5, 5}, {300, 300, 5, 5}},
         stage::DamageArea::kMaxAreas},
    };
    for (const Case& c : cases) {
        stage::DamageArea damage;
        for (const Rect& change : c.changes) {
            damage.add(change);
        }
        // Starts out true so that the check below proves takeAreas writes false, and does not
        // merely leave the flag alone.
        bool everything = true;
        const std::vector<Rect> areas = damage.takeAreas(everything);
        EXPECT_FALSE(everything) << c.name;
        EXPECT_EQ(areas.size(), c.areas) << c.name << ": " << describe(areas);
        for (const Rect& change : c.changes) {
            bool covered = false;
            for (const Rect& area : areas) {
                covered = covered || covers(area, grown(change));
            }
            EXPECT_TRUE(covered) << c.name << ": a change left out, " << describe(areas);
        }
        // Compares each pair once. Two areas that still meet would mean that the joining stopped
        // too early.
        for (std::size_t i = 0; i < areas.size(); ++i) {
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                EXPECT_FALSE(meet(areas[i], areas[j])) << c.name << ": " << describe(areas);
            }
        }
        EXPECT_TRUE(damage.takeAreas(everything).empty()) << c.name << ": taking starts afresh";
    }
}

TEST(DamageAreaTest, pastTheLimitJoinsThePairThatMakesTheSmallestRectangle) {
    stage::DamageArea damage;
    // Four far corners, then a fifth close to the first: those two are joined, the corners stay apart.
    damage.add({0, 0, 10, 10});
    damage.add({400, 0, 10, 10});
    damage.add({0, 700, 10, 10});
    damage.add({400, 700, 10, 10});
    damage.add({30, 0, 10, 10});
    bool everything = false;
    const std::vector<Rect> areas = damage.takeAreas(everything);
    ASSERT_EQ(areas.size(), 4u) << describe(areas);
    // Grown, the two span -2 to 12 and 28 to 42, so their union is 44 wide and 14 high. Adding the
    // margin again after joining would give 48 by 18. Joining the first with the corner at 400
    // instead would make a rectangle 414 wide.
    const Rect joined = {-kMargin, -kMargin, 40 + 2 * kMargin, 10 + 2 * kMargin};
    bool found = false;
    for (const Rect& area : areas) {
        found = found || (area.x == joined.x && area.y == joined.y && area.width == joined.width &&
                          area.height == joined.height);
    }
    EXPECT_TRUE(found) << "the two near ones, joined without a second margin: " << describe(areas);
}

TEST(DamageAreaTest, theWholeRectangleIsTheUnionOfTheAreasAndEverythingIsKeptApart) {
    stage::DamageArea damage;
    damage.add({10, 10, 10, 10});
    damage.add({200, 300, 10, 10});
    bool everything = true;
    const Rect whole = damage.take(everything);
    EXPECT_FALSE(everything);
    EXPECT_DOUBLE_EQ(whole.x, 10 - kMargin);
    EXPECT_DOUBLE_EQ(whole.y, 10 - kMargin);
    // The grown changes run from 8 to 22 and from 198 to 212 across, so the union is 212 - 8 = 204
    // wide.
    EXPECT_DOUBLE_EQ(whole.width, 200 + 2 * kMargin);
    EXPECT_DOUBLE_EQ(whole.height, 300 + 2 * kMargin);

    damage.addEverything();
    // An empty rectangle does not by itself mean that nothing needs drawing: the caller has to
    // read the flag too. Taking clears it, as the next call shows.
    EXPECT_TRUE(damage.take(everything).isEmpty());
    EXPECT_TRUE(everything);
    damage.take(everything);
    EXPECT_FALSE(everything);
}

} // namespace
