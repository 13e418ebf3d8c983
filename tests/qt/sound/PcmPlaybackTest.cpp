// The PCM way out on its own, as a pushing source (a live stream's sound) uses it: mono at 48 kHz through a
// PcmQueue, heard in real time, mixed, drained, and silenced by the sound switch.

#include "qt/PcmPlayback.h"
#include "QtTestSupport.h"
#include "qt/MediaModule.h"
#include "qt/PcmQueue.h"
#include "qt/QtDebugLog.h"
#include "qt/QtSoundControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kRate = 48000;

// A 440 Hz tone at half of full scale.
std::vector<std::int16_t> monoTone(int frames) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        samples[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(16384 * std::sin(2 * M_PI * 440 * i / static_cast<double>(kRate)));
    }
    return samples;
}

TEST(PcmQueueTest, handsFramesOverInOrderAndDropsTheOldestPastItsLimit) {
    qtplatform::PcmQueue queue(2, 4);
    const std::vector<std::int16_t> first = {1, -1, 2, -2, 3, -3};
    EXPECT_EQ(queue.push(first.data(), 3), 0u);
    const std::vector<std::int16_t> second = {4, -4, 5, -5};
    EXPECT_EQ(queue.push(second.data(), 2), 1u);
    std::vector<std::int16_t> out(10, 0);
    EXPECT_EQ(queue.read(out.data(), 3), 3u);
    EXPECT_EQ(out, (std::vector<std::int16_t>{2, -2, 3, -3, 4, -4, 0, 0, 0, 0}));
    EXPECT_EQ(queue.read(out.data(), 3), 1u);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(queue.read(out.data(), 3), 0u);
}

TEST(PcmPlaybackTest, playsPushedMonoInRealTimeMixesItAndReportsWhenDrained) {
    qtplatform::QtDebugLog log{false};
    qtplatform::MediaModule media{log, ARTIST_MEDIA_MODULE_PATH};
    qtplatform::QtSoundControl control{&media};
    qtplatform::PcmPlayback playback(control);
    qtplatform::PcmQueue queue(1, kRate * 10);
    int drained = 0;
    int switchedOff = 0;
    playback.setCallbacks({
        .read = [&](std::int16_t* out, std::size_t maxFrames) { return queue.read(out, maxFrames); },
        .onDrained = [&] { ++drained; },
        .onSwitchedOff = [&] { ++switchedOff; },
    });
    const auto tone = monoTone(kRate);
    queue.push(tone.data(), tone.size());
    playback.start(kRate, 1);
    ASSERT_TRUE(playback.isRunning());
    ASSERT_TRUE(qttest::waitUntil([&] { return playback.heardFrames() > kRate / 4; }, 5000));
    EXPECT_LT(playback.heardFrames(), kRate);
    // One channel plays on both sides.
    EXPECT_NEAR(playback.peakLeft(), 0.5, 0.02);
    EXPECT_NEAR(playback.peakRight(), 0.5, 0.02);
    playback.setVolume(0.5);
    playback.setPan(0.5);
    EXPECT_TRUE(qttest::waitUntil(
        [&] {
            return std::abs(playback.peakLeft() - 0.125) < 0.02 &&
                   std::abs(playback.peakRight() - 0.25) < 0.02;
        },
        2000))
        << playback.peakLeft() << " " << playback.peakRight();

    ASSERT_TRUE(qttest::waitUntil([&] { return drained == 1; }, 5000));
    EXPECT_EQ(playback.heardFrames(), kRate);
    EXPECT_EQ(playback.handedFrames(), kRate);
    qttest::spin(200);
    EXPECT_EQ(drained, 1);

    // More sound after an underrun plays on and drains again.
    queue.push(tone.data(), kRate / 5);
    ASSERT_TRUE(qttest::waitUntil([&] { return drained == 2; }, 5000));
    EXPECT_EQ(playback.heardFrames(), kRate + kRate / 5);

    queue.push(tone.data(), tone.size());
    ASSERT_TRUE(qttest::waitUntil([&] { return playback.peakRight() > 0; }, 5000));
    control.stopAllSound();
    EXPECT_FALSE(playback.isRunning());
    EXPECT_EQ(switchedOff, 1);
    EXPECT_EQ(playback.peakLeft(), 0);
    const std::int64_t heard = playback.heardFrames();
    qttest::spin(200);
    EXPECT_EQ(playback.heardFrames(), heard);
}

// A live stream's sound is stereo, mostly at full volume: each side keeps its own level through the mix.
TEST(PcmPlaybackTest, stereoKeepsEachSideAtFullVolumeAndUnderAGain) {
    qtplatform::QtDebugLog log{false};
    qtplatform::MediaModule media{log, ARTIST_MEDIA_MODULE_PATH};
    qtplatform::QtSoundControl control{&media};
    qtplatform::PcmPlayback playback(control);
    qtplatform::PcmQueue queue(2, kRate * 4);
    playback.setCallbacks({
        .read = [&](std::int16_t* out, std::size_t maxFrames) { return queue.read(out, maxFrames); },
        .onDrained = [] {},
        .onSwitchedOff = [] {},
    });
    // Left at half of full scale, right at a quarter, in opposite phase.
    const auto tone = monoTone(kRate * 2);
    std::vector<std::int16_t> stereo;
    for (const std::int16_t sample : tone) {
        stereo.push_back(sample);
        stereo.push_back(static_cast<std::int16_t>(-sample / 2));
    }
    queue.push(stereo.data(), tone.size());
    playback.start(kRate, 2);
    ASSERT_TRUE(qttest::waitUntil([&] { return playback.heardFrames() > kRate / 4; }, 5000));
    EXPECT_NEAR(playback.peakLeft(), 0.5, 0.02);
    EXPECT_NEAR(playback.peakRight(), 0.25, 0.02);
    playback.setPan(-0.5);
    EXPECT_TRUE(qttest::waitUntil(
        [&] {
            return std::abs(playback.peakLeft() - 0.5) < 0.02 &&
                   std::abs(playback.peakRight() - 0.125) < 0.02;
        },
        2000))
        << playback.peakLeft() << " " << playback.peakRight();
}

} // namespace
