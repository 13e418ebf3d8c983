#include "platform/stage/Fling.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using stage::Fling;

TEST(FlingTest, slowsUniformlyAndItsTweenRunsWithinTheLimits) {
    struct Case {
        double velocity;
        double distance;
        double durationMs;
    };
    // At 300 units/s², a throw at v rests after v/300 s, having gone v²/600.
    const std::vector<Case> cases = {
        {600, 600, 2000},
        {-600, -600, 2000},
        {30, 1.5, Fling::kShortestMs},
        {0, 0, Fling::kShortestMs},
        {6000, 60'000, Fling::kLongestMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.velocity);
        const Fling fling(c.velocity);
        EXPECT_DOUBLE_EQ(fling.distance(), c.distance);
        EXPECT_DOUBLE_EQ(fling.durationMs(), c.durationMs);
    }
}

TEST(FlingTest, travellingPartOfTheWayTakesTheTimeThatSlowingNeedsForIt) {
    const Fling fling(600);
    // 600 t − 150 t² = 450 at t = 1 s; the whole 600 takes the full 2 s.
    EXPECT_DOUBLE_EQ(fling.durationMsToTravel(450), 1000);
    EXPECT_DOUBLE_EQ(fling.durationMsToTravel(-450), 1000) << "a distance counts as far whichever way";
    EXPECT_DOUBLE_EQ(fling.durationMsToTravel(600), 2000);
    EXPECT_DOUBLE_EQ(fling.durationMsToTravel(5000), 2000) << "beyond the throw's reach: the time to rest";
    EXPECT_DOUBLE_EQ(fling.durationMsToTravel(10), Fling::kShortestMs);
}

} // namespace
