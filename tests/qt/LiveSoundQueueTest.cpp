/*
 * Checks the queue that passes interleaved stereo frames from a pushing side to a reading side.
 * One test follows the frames: their order, the limit on how many wait, and the rate a read must
 * match. The other follows the result of push(), which says whether the event thread must be given
 * a notice.
 */
#include "qt/LiveSoundQueue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using qtplatform::LiveSoundQueue;

// The left sample counts up and the right is its negative, so a swapped side or a lost frame shows
// in the values: frames(4, 2) gives 4, -4, 5, -5.
std::vector<std::int16_t> frames(std::int16_t from, int count) {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < count; ++i) {
        samples.push_back(static_cast<std::int16_t>(from + i));
        samples.push_back(static_cast<std::int16_t>(-(from + i)));
    }
    return samples;
}

TEST(LiveSoundQueueTest, handsFramesOverInOrderAtTheirRateAndDropsTheOldestPastItsLimit) {
    LiveSoundQueue queue(5);
    std::vector<std::int16_t> out(20, 0);
    EXPECT_TRUE(queue.push(frames(1, 3).data(), 3, 44100)) << "the first rate asks for a notice";
    EXPECT_EQ(queue.read(out.data(), 2, 48000), 0u) << "nothing at another rate";
    EXPECT_EQ(queue.read(out.data(), 2, 44100), 2u);
    EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 4),
              (std::vector<std::int16_t>{1, -1, 2, -2}));
    EXPECT_FALSE(queue.push(frames(4, 4).data(), 4, 44100));
    // 3 and 4 to 7 wait: five frames, the limit; two more push out the oldest two.
    EXPECT_FALSE(queue.push(frames(8, 2).data(), 2, 44100));
    EXPECT_EQ(queue.read(out.data(), 10, 44100), 5u);
    EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 10),
              (std::vector<std::int16_t>{5, -5, 6, -6, 7, -7, 8, -8, 9, -9}));
    EXPECT_EQ(queue.read(out.data(), 10, 44100), 0u);

    // Sound at a new rate drops what waited at the old one.
    EXPECT_FALSE(queue.push(frames(20, 2).data(), 2, 44100));
    // The new rate asks for a notice although nobody called wantNotice(). Frames 20 and 21 are
    // gone, so drop() counts only frame 30.
    EXPECT_TRUE(queue.push(frames(30, 1).data(), 1, 48000));
    EXPECT_EQ(queue.sampleRate(), 48000);
    EXPECT_EQ(queue.drop(), 1u);
    EXPECT_EQ(queue.read(out.data(), 10, 48000), 0u);
}

TEST(LiveSoundQueueTest, aNoticeIsAskedForOnceEachTimeTheEventThreadWantsOne) {
    LiveSoundQueue queue(100);
    EXPECT_TRUE(queue.push(frames(1, 1).data(), 1, 44100));
    EXPECT_FALSE(queue.push(frames(2, 1).data(), 1, 44100)) << "a playback reads it: no notice";
    queue.wantNotice();
    EXPECT_TRUE(queue.push(frames(3, 1).data(), 1, 44100));
    EXPECT_FALSE(queue.push(frames(4, 1).data(), 1, 44100)) << "one notice is on its way";
    queue.wantNotice();
    // The wantNotice() just before would make the next push return true; stopNotices() cancels
    // that request.
    queue.stopNotices();
    EXPECT_FALSE(queue.push(frames(5, 1).data(), 1, 44100));
}

} // namespace
