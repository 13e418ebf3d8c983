// The streamed MP3 engine against a local HTTP server: streaming, position, stop and resume, the mixer's
// volume and pan, the end notice, tags, sources that go wrong and the app-wide sound switch. The same tests
// run with no audio device and against a PulseAudio null sink (see tests/qt/CMakeLists.txt).

#include "FastSender.h"
#include "QtTestSupport.h"
#include "ResidentPeak.h"
#include "qt/QtSound.h"
#include "qt/QtSoundControl.h"
#include "qt/QtSoundFactory.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::PlaybackPhase;

std::string readSound(const std::string& name) {
    std::ifstream in(std::string(ARTIST_TEST_SOUNDS_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What one sound reported.
struct Reports {
    std::vector<PlaybackPhase> phases;
    std::vector<platform::SoundTags> tags;
    std::vector<std::string> errors;
    int ends = 0;
};

class SoundEngineTest : public ::testing::Test {
protected:
    static constexpr int kStartBufferMs = 5000;

    void SetUp() override {
        tagged = readSound("tone-v2.mp3");
        shortTone = readSound("tone-v1.mp3");
        slowTone = readSound("tone-20s.mp3");
        ASSERT_GT(tagged.size(), 100000u);
        ASSERT_GT(shortTone.size(), 30000u);
        ASSERT_GT(slowTone.size(), 200000u);
        auto& routes = server.routes();
        routes.Get("/tone.mp3", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(tagged, "audio/mpeg");
        });
        routes.Get("/short.mp3", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(shortTone, "audio/mpeg");
        });
        // About twice real time: 4 KB every 125 ms of a 128 kbit/s file.
        routes.Get("/slow.mp3", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                slowTone.size(), "audio/mpeg", [this](size_t offset, size_t length, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(125));
                    if (*quitting) {
                        return false;
                    }
                    return sink.write(slowTone.data() + offset, std::min<size_t>(length, 4096));
                });
        });
        // The length of the whole file is announced, then the connection closes halfway.
        routes.Get("/cut.mp3", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(shortTone.size(), "audio/mpeg",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset >= shortTone.size() / 2) {
                                             return false;
                                         }
                                         return sink.write(shortTone.data(), shortTone.size() / 2);
                                     });
        });
        routes.Get("/truncated.mp3", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(shortTone.substr(0, shortTone.size() / 2), "audio/mpeg");
        });
        routes.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
            std::string page = "<!doctype html><html><body>";
            while (page.size() < 60000) {
                page += "<p>This is a web page, not a song.</p>\n";
            }
            res.set_content(page + "</body></html>", "audio/mpeg");
        });
        routes.Get("/missing.mp3", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not found", "text/plain");
        });
        server.start();
    }
    void TearDown() override {
        sounds.clear();
        *quitting = true;
    }

    qtplatform::QtSound& makeSound() {
        sounds.push_back(factory.createQtSound());
        reports.push_back(std::make_unique<Reports>());
        Reports* out = reports.back().get();
        sounds.back()->setEvents({
            .onState = [out](PlaybackPhase phase) { out->phases.push_back(phase); },
            .onTags = [out](const platform::SoundTags& tags) { out->tags.push_back(tags); },
            .onEnd = [out] { ++out->ends; },
            .onError = [out](const std::string& error) { out->errors.push_back(error); },
        });
        return *sounds.back();
    }
    Reports& reportsOf(std::size_t index) { return *reports[index]; }

    bool waitForPhase(qtplatform::QtSound& sound, PlaybackPhase phase, int timeoutMs = 10000) {
        return qttest::waitUntil([&] { return sound.phase() == phase; }, timeoutMs);
    }
    // Loads a fully served file, plays it from 0 and waits until its sound is heard.
    void playUntilHeard(qtplatform::QtSound& sound, const std::string& path) {
        sound.load(server.url(path), kStartBufferMs);
        sound.play(0);
        ASSERT_TRUE(waitForPhase(sound, PlaybackPhase::Playing)) << platform::phaseName(sound.phase());
        ASSERT_TRUE(qttest::waitUntil([&] { return sound.positionMs() > 200; }, 5000)) << sound.positionMs();
    }

    std::shared_ptr<std::atomic<bool>> quitting = std::make_shared<std::atomic<bool>>(false);
    std::string tagged;
    std::string shortTone;
    std::string slowTone;
    qttest::LocalServer server;
    QNetworkAccessManager network;
    qtplatform::QtSoundControl control;
    qtplatform::QtSoundFactory factory{network, control};
    std::vector<std::unique_ptr<Reports>> reports;
    std::vector<std::unique_ptr<qtplatform::QtSound>> sounds;
};

// Whether this run has the private PulseAudio server: the socket PULSE_SERVER names exists.
bool audioDeviceExpected() {
    const char* server = std::getenv("PULSE_SERVER");
    const std::string prefix = "unix:";
    return server && std::string(server).rfind(prefix, 0) == 0 &&
           std::filesystem::exists(std::string(server).substr(prefix.size()));
}

TEST_F(SoundEngineTest, PlaysOnTheDeviceWhenThereIsOneAndAgainstTheClockOtherwise) {
    auto& sound = makeSound();
    playUntilHeard(sound, "/tone.mp3");
    EXPECT_EQ(sound.playsOnDevice(), audioDeviceExpected());
}

TEST_F(SoundEngineTest, StartsASlowDownloadOnceTheStartBufferHasArrivedAndBeforeTheWholeFile) {
    auto& sound = makeSound();
    sound.load(server.url("/slow.mp3"), kStartBufferMs);
    sound.play(0);
    EXPECT_EQ(sound.phase(), PlaybackPhase::Loading);
    int loadedWhenPlaying = 0;
    std::int64_t bytesWhenPlaying = 0;
    ASSERT_TRUE(qttest::waitUntil(
        [&] {
            loadedWhenPlaying = sound.loadedMs();
            bytesWhenPlaying = sound.bytesLoaded();
            return sound.phase() == PlaybackPhase::Playing;
        },
        15000));
    EXPECT_GE(loadedWhenPlaying, kStartBufferMs);
    EXPECT_LT(bytesWhenPlaying, static_cast<std::int64_t>(slowTone.size()));
    EXPECT_EQ(sound.bytesTotal(), static_cast<std::int64_t>(slowTone.size()));
    EXPECT_LT(sound.loadedMs(), 20000);
    // The report is posted to the event loop, so it may come a moment after the phase changed.
    const auto& phases = reportsOf(0).phases;
    EXPECT_TRUE(
        qttest::waitUntil([&] { return !phases.empty() && phases.back() == PlaybackPhase::Playing; }));

    // The sound goes on while the file still arrives, and the length grows with it.
    const int loadedBefore = sound.loadedMs();
    ASSERT_TRUE(qttest::waitUntil([&] { return sound.positionMs() >= 1000; }, 10000)) << sound.positionMs();
    EXPECT_GT(sound.loadedMs(), loadedBefore);
    EXPECT_LE(sound.positionMs(), sound.loadedMs());
}

TEST_F(SoundEngineTest, PositionFollowsTheClockAndStopThenPlayResumesAtTheSamePlace) {
    auto& sound = makeSound();
    playUntilHeard(sound, "/tone.mp3");
    EXPECT_EQ(sound.loadedMs(), 10000);
    EXPECT_EQ(sound.bytesLoaded(), sound.bytesTotal());

    const int before = sound.positionMs();
    qttest::spin(1000);
    const int advanced = sound.positionMs() - before;
    EXPECT_GT(advanced, 500);
    EXPECT_LT(advanced, 1600);

    sound.stop();
    EXPECT_EQ(sound.phase(), PlaybackPhase::Paused);
    const int stoppedAt = sound.positionMs();
    qttest::spin(400);
    EXPECT_EQ(sound.positionMs(), stoppedAt);
    EXPECT_EQ(sound.peakLeft(), 0);
    EXPECT_EQ(sound.peakRight(), 0);

    sound.play(stoppedAt);
    EXPECT_EQ(sound.phase(), PlaybackPhase::Playing);
    EXPECT_GE(sound.positionMs(), stoppedAt);
    ASSERT_TRUE(qttest::waitUntil([&] { return sound.positionMs() > stoppedAt + 100; }, 3000));
    EXPECT_LT(sound.positionMs(), stoppedAt + 1500);

    // A position far ahead in a file that has arrived plays from there.
    sound.play(8000);
    EXPECT_GE(sound.positionMs(), 8000);
    EXPECT_EQ(sound.phase(), PlaybackPhase::Playing);
}

TEST_F(SoundEngineTest, VolumeAndPanShapeThePeaksOfWhatIsHeard) {
    auto& sound = makeSound();
    playUntilHeard(sound, "/tone.mp3");
    ASSERT_TRUE(qttest::waitUntil([&] { return sound.peakLeft() > 0.05 && sound.peakRight() > 0.05; }));
    // ffmpeg's sine is an eighth of full scale.
    EXPECT_LT(sound.peakLeft(), 0.2);

    sound.setVolume(0);
    EXPECT_TRUE(qttest::waitUntil([&] { return sound.peakLeft() == 0 && sound.peakRight() == 0; }, 3000))
        << sound.peakLeft() << " " << sound.peakRight();
    qttest::spin(100);
    EXPECT_EQ(sound.peakLeft(), 0);
    EXPECT_EQ(sound.peakRight(), 0);

    sound.setVolume(1);
    sound.setPan(-1);
    EXPECT_TRUE(qttest::waitUntil([&] { return sound.peakLeft() > 0.05 && sound.peakRight() == 0; }, 3000))
        << sound.peakLeft() << " " << sound.peakRight();

    sound.setPan(5);
    EXPECT_EQ(sound.pan(), 1);
    EXPECT_TRUE(qttest::waitUntil([&] { return sound.peakLeft() == 0 && sound.peakRight() > 0.05; }, 3000));
    sound.setVolume(-2);
    EXPECT_EQ(sound.volume(), 0);
}

TEST_F(SoundEngineTest, ReportsTheEndOnceAndPlaysAgainFromTheStart) {
    auto& sound = makeSound();
    sound.load(server.url("/short.mp3"), kStartBufferMs);
    sound.play(0);
    ASSERT_TRUE(waitForPhase(sound, PlaybackPhase::Ended, 10000)) << platform::phaseName(sound.phase());
    qttest::spin(300);
    EXPECT_EQ(reportsOf(0).ends, 1);
    EXPECT_TRUE(reportsOf(0).errors.empty());
    EXPECT_EQ(sound.positionMs(), 4000);
    EXPECT_EQ(sound.loadedMs(), 4000);
    EXPECT_EQ(reportsOf(0).phases, (std::vector<PlaybackPhase>{PlaybackPhase::Loading, PlaybackPhase::Playing,
                                                               PlaybackPhase::Ended}));

    sound.play(3500);
    EXPECT_EQ(sound.phase(), PlaybackPhase::Playing);
    ASSERT_TRUE(waitForPhase(sound, PlaybackPhase::Ended, 5000));
    qttest::spin(100);
    EXPECT_EQ(reportsOf(0).ends, 2);
}

TEST_F(SoundEngineTest, ReadsId3v2AndId3v1Tags) {
    struct Case {
        const char* path;
        platform::SoundTags tags;
    };
    const std::vector<Case> cases = {
        {"/tone.mp3", {"Tëst Töne", "Loopback Band"}},
        {"/short.mp3", {"Short Tone", "Old Tagger"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        auto& sound = makeSound();
        sound.load(server.url(cases[i].path), kStartBufferMs);
        ASSERT_TRUE(qttest::waitUntil([&] { return !reportsOf(i).tags.empty(); }));
        qttest::spin(100);
        ASSERT_EQ(reportsOf(i).tags.size(), 1u);
        EXPECT_EQ(reportsOf(i).tags[0].title, cases[i].tags.title);
        EXPECT_EQ(reportsOf(i).tags[0].artist, cases[i].tags.artist);
        EXPECT_EQ(sound.tags().title, cases[i].tags.title);
    }
}

TEST_F(SoundEngineTest, SourcesThatGoWrongFailOrEndEarlyWithoutHanging) {
    struct Case {
        std::string url;
        PlaybackPhase outcome;
    };
    const std::vector<Case> cases = {
        {server.url("/missing.mp3"), PlaybackPhase::Failed},
        {server.url("/page.html"), PlaybackPhase::Failed},
        {"http://127.0.0.1:1/nothing-listens.mp3", PlaybackPhase::Failed},
        {"file:///etc/hostname", PlaybackPhase::Failed},
        {server.url("/cut.mp3"), PlaybackPhase::Ended},
        {server.url("/truncated.mp3"), PlaybackPhase::Ended},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].url);
        auto& sound = makeSound();
        sound.load(cases[i].url, 1000);
        sound.play(0);
        ASSERT_TRUE(waitForPhase(sound, cases[i].outcome, 10000)) << platform::phaseName(sound.phase());
        qttest::spin(100);
        const Reports& seen = reportsOf(i);
        if (cases[i].outcome == PlaybackPhase::Failed) {
            EXPECT_EQ(seen.errors.size(), 1u);
            EXPECT_EQ(seen.ends, 0);
            EXPECT_EQ(sound.loadedMs(), 0);
            EXPECT_EQ(sound.peakLeft(), 0);
            sound.play(0);
            EXPECT_EQ(sound.phase(), PlaybackPhase::Failed);
        } else {
            // What arrived plays to its end: about half of the 4 s file.
            EXPECT_TRUE(seen.errors.empty()) << seen.errors.front();
            EXPECT_EQ(seen.ends, 1);
            EXPECT_GT(sound.loadedMs(), 1000);
            EXPECT_LT(sound.loadedMs(), 3000);
            EXPECT_EQ(sound.bytesLoaded(), sound.bytesTotal());
            EXPECT_EQ(sound.positionMs(), sound.loadedMs());
        }
    }
}

TEST_F(SoundEngineTest, StopAllSoundStopsEverySoundPlayingOrWaiting) {
    auto& first = makeSound();
    auto& second = makeSound();
    auto& waiting = makeSound();
    playUntilHeard(first, "/tone.mp3");
    playUntilHeard(second, "/short.mp3");
    waiting.load(server.url("/slow.mp3"), kStartBufferMs);
    waiting.play(0);
    ASSERT_EQ(waiting.phase(), PlaybackPhase::Loading);

    const int firstBefore = first.positionMs();
    control.stopAllSound();
    EXPECT_GE(first.positionMs(), firstBefore);
    EXPECT_LT(first.positionMs(), firstBefore + 200);
    EXPECT_GT(second.positionMs(), 200);
    for (auto* sound : {&first, &second, &waiting}) {
        EXPECT_EQ(sound->phase(), PlaybackPhase::Paused);
        EXPECT_EQ(sound->peakLeft(), 0);
        EXPECT_EQ(sound->peakRight(), 0);
    }
    const int firstAt = first.positionMs();
    const int secondAt = second.positionMs();
    // The slow download goes on, yet nothing starts by itself.
    qttest::spin(3500);
    EXPECT_EQ(waiting.phase(), PlaybackPhase::Paused);
    EXPECT_GT(waiting.loadedMs(), kStartBufferMs);
    EXPECT_EQ(first.positionMs(), firstAt);
    EXPECT_EQ(second.positionMs(), secondAt);
    EXPECT_EQ(reportsOf(1).ends, 0);

    // A stopped sound still plays on when asked.
    first.play(firstAt);
    EXPECT_EQ(first.phase(), PlaybackPhase::Playing);
}

TEST_F(SoundEngineTest, CloseCancelsTheDownloadAndReportsNothingMore) {
    auto& sound = makeSound();
    sound.load(server.url("/slow.mp3"), kStartBufferMs);
    sound.play(0);
    ASSERT_TRUE(qttest::waitUntil([&] { return sound.bytesLoaded() > 0; }));
    const std::size_t reportsBefore = reportsOf(0).phases.size() + reportsOf(0).tags.size();
    sound.close();
    EXPECT_EQ(sound.phase(), PlaybackPhase::Idle);
    EXPECT_EQ(sound.url(), "");
    qttest::spin(600);
    EXPECT_EQ(sound.bytesLoaded(), 0);
    EXPECT_EQ(reportsOf(0).phases.size() + reportsOf(0).tags.size(), reportsBefore);
    EXPECT_TRUE(factory.liveSounds().size() == 1 && factory.liveSounds()[0] == &sound);
}

// A host that declares a 1 GiB MP3 and sends it as fast as loopback takes it: the download goes no further
// than the decoder, so the sound ends at its 15 minutes having fetched little more than those 15 minutes,
// and memory holds no more than their PCM.
TEST_F(SoundEngineTest, AHugeMp3FromAFastHostIsFetchedOnlyUpToItsLongestLength) {
    const std::string frames = std::string(ARTIST_TEST_SOUNDS_DIR) + "/tone-bare-8k.mp3";
    qttest::FastSender sender({"--repeat", QString::fromStdString(frames), "--declare", "1073741824"});
    ASSERT_TRUE(sender.listening());
    // 8 kbit/s: 15 minutes are 900 kB of MP3, and 8000 stereo 16-bit frames a second of PCM.
    constexpr std::int64_t kBytesOf15Minutes = 900'000;
    constexpr std::size_t kPcmBytesOf15Minutes = std::size_t{15} * 60 * 8000 * 4;
    const qttest::ResidentPeak peak;
    auto& sound = makeSound();
    sound.load(sender.url("/huge.mp3"), kStartBufferMs);
    ASSERT_TRUE(
        qttest::waitUntil([&] { return sound.loadedMs() >= qtplatform::QtSound::kMaxLengthMs; }, 60000))
        << sound.loadedMs() << " ms decoded";
    qttest::spin(300);
    EXPECT_TRUE(reportsOf(0).errors.empty()) << reportsOf(0).errors.front();
    EXPECT_LT(sound.loadedMs(), qtplatform::QtSound::kMaxLengthMs + 1000);
    EXPECT_EQ(sound.bytesTotal(), sound.bytesLoaded()) << "the sound does not end at its longest length";
    EXPECT_LT(sound.bytesLoaded(), kBytesOf15Minutes + (4 << 20)) << "the download ran ahead of the decoder";
    EXPECT_LT(peak.riseBytes(), kPcmBytesOf15Minutes + (64u << 20)) << "memory ran ahead of the decoder";
}

} // namespace
