#include "platform/stage/FrameClock.h"
#include "platform/fake/VirtualClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Rate {
    int framesPerSecond;
    bool beats; // its cycle is short enough for one repeating timer per phase
};

// With a tick subscribed every frame comes at floor(n * 1000 / rate) from the start, as with a timer set
// afresh for each frame, but from a few repeating timers: not one started per frame.
TEST(FrameClockTest, framesWithATickKeepTheirExactTimesFromAFewRepeatingTimers) {
    for (const Rate rate : {Rate{24, true}, Rate{30, true}, Rate{25, true}, Rate{23, false}}) {
        SCOPED_TRACE(rate.framesPerSecond);
        fake::VirtualClock clock;
        stage::FrameClock frames(clock, rate.framesPerSecond);
        std::vector<std::int64_t> times;
        const std::int64_t start = clock.monotonicMs();
        stage::FrameTick tick =
            frames.subscribe([&](const stage::FrameTime& time) { times.push_back(time.nowMs - start); });
        const std::uint64_t startedBefore = clock.timersStarted();
        clock.advance(3000);
        ASSERT_EQ(times.size(), static_cast<std::size_t>(3 * rate.framesPerSecond));
        for (std::size_t i = 0; i < times.size(); ++i) {
            ASSERT_EQ(times[i], static_cast<std::int64_t>(i + 1) * 1000 / rate.framesPerSecond)
                << "frame " << i;
        }
        const std::uint64_t started = clock.timersStarted() - startedBefore;
        if (rate.beats) {
            EXPECT_LE(started, static_cast<std::uint64_t>(2 * stage::FrameClock::kMaxBeatPhases));
        } else {
            EXPECT_EQ(started, times.size());
        }
        EXPECT_EQ(clock.firings(), times.size()) << "one wake-up a frame";
    }
}

// The phases' timers go with the last tick, and a tick subscribed later counts from its own start again.
TEST(FrameClockTest, withoutTicksNoFrameTimerIsLeftAndANewTickCountsAfresh) {
    fake::VirtualClock clock;
    stage::FrameClock frames(clock, 24);
    std::vector<std::int64_t> times;
    auto record = [&](const stage::FrameTime& time) { times.push_back(time.nowMs); };
    stage::FrameTick tick = frames.subscribe(record);
    clock.advance(1000);
    ASSERT_EQ(times.size(), 24u);
    tick = {};
    EXPECT_EQ(clock.activeTimers(), 0u);
    clock.advance(1010);
    EXPECT_EQ(times.size(), 24u);

    times.clear();
    const std::int64_t start = clock.monotonicMs();
    tick = frames.subscribe(record);
    clock.advance(500);
    ASSERT_EQ(times.size(), 12u);
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_EQ(times[i] - start, static_cast<std::int64_t>(i + 1) * 1000 / 24) << "frame " << i;
    }
}

} // namespace
