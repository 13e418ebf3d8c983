// The media module is checked as the app modules are. Without one that passes, sound plays on the null output
// as on a machine without an audio device, every song and video fails with an error (the songs' decoder is in
// the module too), and the log says why once.

#include "qt/MediaModule.h"
#include "QtTestSupport.h"
#include "RefusedModules.h"
#include "qt/PcmPlayback.h"
#include "qt/QtDebugLog.h"
#include "qt/QtSoundControl.h"
#include "qt/QtSoundFactory.h"
#include "qt/QtVideoPlayerFactory.h"
#include "qt/network/QtSongSource.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;

// Whether this run has the private PulseAudio server: the socket PULSE_SERVER names exists.
bool audioDeviceExpected() {
    // getenv gives null when the variable is unset, so that is tested before a string is built
    // from it. The prefix must stand at the very start: "unix:/run/x" leaves the path "/run/x" to
    // look for, and a value of another form counts as no device.
    const char* server = std::getenv("PULSE_SERVER");
    const std::string prefix = "unix:";
    return server && std::string(server).rfind(prefix, 0) == 0 &&
           std::filesystem::exists(std::string(server).substr(prefix.size()));
}

// Plays a second of silence; returns whether it went to a device, once some of it has been heard.
bool playsOnDevice(qtplatform::QtSoundControl& control) {
    qtplatform::PcmPlayback playback(control);
    std::size_t left = kRate;
    qtplatform::PcmPlayback::Callbacks callbacks;
    // Counts are in frames, and a stereo frame is two samples, so 100 frames fill 200 values. Once
    // the 44100 frames are used up, the callback returns 0.
    callbacks.read = [&](std::int16_t* out, std::size_t maxFrames) {
        const std::size_t frames = std::min(left, maxFrames);
        std::fill(out, out + frames * 2, std::int16_t{0});
        left -= frames;
        return frames;
    };
    playback.setCallbacks(std::move(callbacks));
    playback.start(kRate, 2);
    EXPECT_TRUE(playback.isRunning());
    // More than 4410 frames, a tenth of a second, must be heard within five seconds. This has to
    // hold on the null output too, so a caller that expects no device still checks that playback
    // moves on.
    EXPECT_TRUE(qttest::waitUntil([&] { return playback.heardFrames() > kRate / 10; }, 5000));
    return playback.usesDevice();
}

std::vector<std::string> linesWith(const std::vector<std::string>& lines, const std::string& text) {
    std::vector<std::string> found;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found),
                 [&](const std::string& line) { return line.find(text) != std::string::npos; });
    return found;
}

TEST(MediaModuleTest, theBuildsModuleOpensTheDeviceWhereThereIsOne) {
    qtplatform::QtDebugLog log(false);
    qtplatform::MediaModule media(log, ARTIST_MEDIA_MODULE_PATH);
    // Declared after the module whose address it takes, so it is destroyed first.
    qtplatform::QtSoundControl control(&media);
    // The expected answer comes from the environment, so the test holds with or without a device.
    // The module must load in both cases.
    EXPECT_EQ(playsOnDevice(control), audioDeviceExpected());
    EXPECT_TRUE(media.isLoaded()) << media.refusal();
    EXPECT_EQ(linesWith(log.lines(), "Qt Multimedia").size(), 1u);
}

TEST(MediaModuleTest, aMissingOrForeignModuleLeavesSoundOnTheNullOutputFailsSongsAndVideosAndIsLoggedOnce) {
    // Each case gives a module file and the reason for its refusal that the log must contain.
    for (const auto& c : qttest::refusedModules(ARTIST_TEST_MODULE_DIR, "media module")) {
        SCOPED_TRACE(c.file);
        qtplatform::QtDebugLog log(false);
        qtplatform::MediaModule media(log, c.file);
        qtplatform::QtSoundControl control(&media);
        QNetworkAccessManager network;
        qtplatform::QtVideoPlayerFactory videos(control, network, QString());

        EXPECT_FALSE(playsOnDevice(control));
        // The second attempt shows that a later player fails in the same way, while the log count
        // at the end must still be one.
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto player = videos.createPlayer();
            std::vector<std::string> errors;
            std::vector<platform::VideoState> states;
            bool insideCall = false;
            bool reportedInsideCall = false;
            platform::VideoEvents events;
            events.onState = [&](platform::VideoState state) {
                // The flag is true only while setSource runs, and the OR keeps a single early
                // report from being lost behind later ones.
                reportedInsideCall |= insideCall;
                states.push_back(state);
            };
            events.onError = [&](const std::string& error) { errors.push_back(error); };
            player->setEvents(std::move(events));
            insideCall = true;
            player->setSource("http://127.0.0.1:1/advert.mp4");
            insideCall = false;
            // The state is already Failed when setSource returns, though the event comes later,
            // once waitUntil lets it be delivered.
            EXPECT_EQ(player->state(), platform::VideoState::Failed);
            ASSERT_TRUE(qttest::waitUntil([&] { return !states.empty(); }, 2000));
            EXPECT_EQ(states, std::vector<platform::VideoState>{platform::VideoState::Failed});
            // An assertion that stops the test here, because front() on an empty vector is
            // undefined.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors.front().find("media module"), std::string::npos) << errors.front();
            EXPECT_FALSE(reportedInsideCall);
        }
        qtplatform::QtSongSource downloads(network);
        qtplatform::QtSoundFactory songs(downloads, control);
        auto song = songs.createSound();
        std::vector<std::string> songErrors;
        platform::SoundEvents songEvents;
        songEvents.onError = [&](const std::string& error) { songErrors.push_back(error); };
        song->setEvents(std::move(songEvents));
        song->load("http://127.0.0.1:1/song.mp3", 0);
        ASSERT_TRUE(qttest::waitUntil([&] { return !songErrors.empty(); }, 2000));
        // The message must name the media module, so a failure that only reports the connection
        // would not pass.
        EXPECT_NE(songErrors.front().find("media module"), std::string::npos) << songErrors.front();
        EXPECT_EQ(song->phase(), platform::PlaybackPhase::Failed);

        EXPECT_FALSE(media.isLoaded());
        // Counted last, after the playback, two videos and a song have all met the same refused
        // module: one line must cover them all, and it must name the file.
        const auto refusals = linesWith(log.lines(), "media module " + c.file);
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_NE(refusals.front().find(c.why), std::string::npos) << refusals.front();
    }
}

} // namespace
