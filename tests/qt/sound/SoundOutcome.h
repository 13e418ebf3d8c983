#pragma once

// What a sound that went wrong must show once it settled: a failed one reported one error and holds nothing,
// and stays failed until a new load; a cut one (about half of a 4 s file arrived) played what arrived to its
// end without an error. `Reports` is the test's record of what the sound reported (its errors and ends).

#include "platform/Sound.h"

#include <gtest/gtest.h>

namespace soundtest {

template <class Reports>
void expectSettledAs(platform::Sound& sound, const Reports& seen, platform::PlaybackPhase outcome) {
    if (outcome == platform::PlaybackPhase::Failed) {
        EXPECT_EQ(seen.errors.size(), 1u);
        EXPECT_EQ(seen.ends, 0);
        EXPECT_EQ(sound.loadedMs(), 0);
        EXPECT_EQ(sound.peakLeft(), 0);
        sound.play(0);
        EXPECT_EQ(sound.phase(), platform::PlaybackPhase::Failed) << "only a new load leaves Failed";
        return;
    }
    EXPECT_TRUE(seen.errors.empty()) << seen.errors.front();
    EXPECT_EQ(seen.ends, 1);
    EXPECT_GT(sound.loadedMs(), 1000);
    EXPECT_LT(sound.loadedMs(), 3000);
    EXPECT_EQ(sound.bytesLoaded(), sound.bytesTotal());
    EXPECT_EQ(sound.positionMs(), sound.loadedMs());
}

} // namespace soundtest
