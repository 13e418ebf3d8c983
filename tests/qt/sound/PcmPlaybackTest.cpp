// The PCM way out on its own, as a pushing source (a live stream's sound) uses it: mono at 48 kHz pushed as
// it comes, heard in real time, mixed, drained, and silenced by the sound switch.

#include "qt/PcmPlayback.h"
#include "QtTestSupport.h"
#include "qt/MediaModule.h"
#include "qt/QtDebugLog.h"
#include "qt/QtSoundControl.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <thread>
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

// Sound (interleaved when stereo) handed to the playback in the order it was pushed.
struct SoundFeed {
    std::size_t channels = 1;
    std::deque<std::int16_t> samples;

    void push(const std::int16_t* from, std::size_t frames) {
        samples.insert(samples.end(), from, from + frames * channels);
    }
    std::size_t read(std::int16_t* out, std::size_t maxFrames) {
        const std::size_t frames = std::min(maxFrames, samples.size() / channels);
        std::copy_n(samples.begin(), frames * channels, out);
        samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(frames * channels));
        return frames;
    }
};

TEST(PcmPlaybackTest, playsPushedMonoInRealTimeMixesItAndReportsWhenDrained) {
    qtplatform::QtDebugLog log{false};
    qtplatform::MediaModule media{log, ARTIST_MEDIA_MODULE_PATH};
    qtplatform::QtSoundControl control{&media};
    qtplatform::PcmPlayback playback(control);
    SoundFeed queue;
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

// Without a media module there is no device: the null output plays, as an ideal device would.
TEST(PcmPlaybackTest, theNullOutputPlaysWhatItHoldsAgainstTheClockAndAnUnderrunLosesNoSound) {
    qtplatform::QtSoundControl control;
    qtplatform::PcmPlayback playback(control);
    SoundFeed queue;
    qtplatform::PcmPlayback::Callbacks callbacks;
    callbacks.read = [&](std::int16_t* out, std::size_t max) { return queue.read(out, max); };
    playback.setCallbacks(std::move(callbacks));
    const auto tone = monoTone(2 * kRate);
    queue.push(tone.data(), tone.size());
    playback.start(kRate, 1);
    ASSERT_FALSE(playback.usesDevice());
    const std::int64_t held = playback.handedFrames();
    EXPECT_GT(held, 0) << "the first samples go out at the start, not a pump later";
    EXPECT_LE(held, kRate * qtplatform::PcmPlayback::kDeviceBufferMs / 1000);

    // No event is handled here: the position moves on with the clock alone.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_GE(playback.heardFrames(), kRate * 50 / 1000);
    EXPECT_NEAR(playback.peakLeft(), 0.5, 0.02) << "the peak of what is heard now";

    // Stalled past what it holds, it has played all of it and waits there: nothing is skipped.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(playback.heardFrames(), held);
    const auto resumed = std::chrono::steady_clock::now();
    ASSERT_TRUE(qttest::waitUntil([&] { return playback.heardFrames() > held + kRate / 4; }, 5000));
    const double playedS = std::chrono::duration<double>(std::chrono::steady_clock::now() - resumed).count();
    EXPECT_GE(playedS, 0.2) << "played on at its own pace, from where it stopped";
    EXPECT_LE(playback.heardFrames(), playback.handedFrames());
}

// The event thread of a player on show wakes for its frames; the null output is topped up in those wake-ups
// and its own timer wakes the thread only when nothing else does.
TEST(PcmPlaybackTest, theNullOutputIsToppedUpOnTheThreadsOtherWakeUpsAndOnItsOwnTimerWithoutThem) {
    qtplatform::QtSoundControl control;
    qtplatform::PcmPlayback playback(control);
    SoundFeed queue;
    bool beatThisTurn = false;
    bool readThisTurn = false;
    int offBeatTurns = 0;
    int turnsWithReads = 0;
    qtplatform::PcmPlayback::Callbacks callbacks;
    callbacks.read = [&](std::int16_t* out, std::size_t max) {
        readThisTurn = true;
        return queue.read(out, max);
    };
    playback.setCallbacks(std::move(callbacks));
    const auto tone = monoTone(5 * kRate);
    queue.push(tone.data(), tone.size());
    playback.start(kRate, 1);
    readThisTurn = false;
    // Connected after start(), so it hears each turn after the output did.
    const auto turns =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, [&] {
            if (readThisTurn) {
                ++turnsWithReads;
                offBeatTurns += beatThisTurn ? 0 : 1;
            }
            beatThisTurn = false;
            readThisTurn = false;
        });
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] { beatThisTurn = true; });
    beat.start(40);
    auto runLoopFor = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    runLoopFor(1000);
    EXPECT_GE(turnsWithReads, 5);
    // One slip allowed, for a beat late under load.
    EXPECT_LE(offBeatTurns, 1) << "of " << turnsWithReads << " top-ups";

    beat.stop();
    const std::int64_t heard = playback.heardFrames();
    turnsWithReads = 0;
    runLoopFor(1000);
    EXPECT_GE(playback.heardFrames() - heard, kRate / 2) << "the sound goes on from its own timer";
    EXPECT_GE(turnsWithReads, 4);
    EXPECT_LE(turnsWithReads, 15);
    QObject::disconnect(turns);
}

// A live stream's sound is stereo, mostly at full volume: each side keeps its own level through the mix.
TEST(PcmPlaybackTest, stereoKeepsEachSideAtFullVolumeAndUnderAGain) {
    qtplatform::QtDebugLog log{false};
    qtplatform::MediaModule media{log, ARTIST_MEDIA_MODULE_PATH};
    qtplatform::QtSoundControl control{&media};
    qtplatform::PcmPlayback playback(control);
    SoundFeed queue;
    queue.channels = 2;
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
