/*
 * Checks a ride-along timer on the virtual clock: past its first interval it fires in another
 * timer's wake-up, and at its second it wakes the clock itself.
 */
#include "platform/fake/VirtualClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(VirtualClockTest, aRideAlongTimerFiresInOtherWakeUpsAndBySelfOnlyWhenNoneCome) {
    fake::VirtualClock clock;
    std::vector<std::int64_t> rides;
    const platform::TimerId ride =
        clock.startRideAlongTimer(180, 250, [&] { rides.push_back(clock.monotonicMs()); });
    const platform::TimerId beat = clock.startTimer(40, true, [] {});

    clock.advance(1000);
    // The first beat at or past 180 ms since the last firing: 200, 400, ...
    EXPECT_EQ(rides, (std::vector<std::int64_t>{200, 400, 600, 800, 1000}));
    // 1000 / 40 = 25, so the five rides added no wake-up.
    EXPECT_EQ(clock.firings(), 25u); // the beats' wake-ups alone

    clock.stopTimer(beat);
    rides.clear();
    clock.advance(600);
    // The last ride was at 1000, so 250 ms steps follow; 1750 lies beyond the end at 1600.
    EXPECT_EQ(rides, (std::vector<std::int64_t>{1250, 1500}));
    EXPECT_EQ(clock.firings(), 27u);

    clock.stopTimer(ride);
    clock.advance(1000);
    EXPECT_EQ(rides.size(), 2u);
    EXPECT_EQ(clock.activeTimers(), 0u);
}

} // namespace
