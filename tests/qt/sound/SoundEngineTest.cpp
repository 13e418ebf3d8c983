// What only the streamed MP3 engine does, against a local HTTP server: the device or the clock, the mixer's
// volume and pan, the decoder's tags and the sources only a real download and decoder meet. The contract it
// shares with the simulated sound (streaming, stop and resume, the end, the sound switch, close) is in
// SoundContractTest. The same tests run with no audio device and against a PulseAudio null sink (see
// tests/qt/CMakeLists.txt).

#include "FastSender.h"
#include "QtTestSupport.h"
#include "ResidentPeak.h"
#include "SoundOutcome.h"
#include "qt/HeapTrim.h"
#include "qt/MediaModule.h"
#include "qt/QtDebugLog.h"
#include "qt/QtSound.h"
#include "qt/QtSoundControl.h"
#include "qt/QtSoundFactory.h"
#include "qt/network/QtSongSource.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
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
        ASSERT_GT(tagged.size(), 100000u);
        ASSERT_GT(shortTone.size(), 30000u);
        auto& routes = server.routes();
        routes.Get("/tone.mp3", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(tagged, "audio/mpeg");
        });
        routes.Get("/short.mp3", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(shortTone, "audio/mpeg");
        });
        // The length of the whole file is announced, then the first connection closes halfway; later ones
        // answer the range they ask for (httplib serves ranges of a content provider).
        routes.Get("/cut.mp3", [this](const httplib::Request& req, httplib::Response& res) {
            const bool first = noteRange(req.get_header_value("Range")) == 1;
            res.set_content_provider(shortTone.size(), "audio/mpeg",
                                     [this, first](size_t offset, size_t length, httplib::DataSink& sink) {
                                         if (first && offset >= shortTone.size() / 2) {
                                             return false;
                                         }
                                         const size_t end = first ? shortTone.size() / 2 : offset + length;
                                         return sink.write(shortTone.data() + offset, end - offset);
                                     });
        });
        // The same cut, from a host that ignores ranges and sends the whole file every time (httplib would
        // answer the range: the request is made to carry none).
        routes.Get("/cut-no-ranges.mp3", [this](const httplib::Request& req, httplib::Response& res) {
            const bool first = noteRange(req.get_header_value("Range")) == 1;
            const_cast<httplib::Request&>(req).ranges.clear();
            res.set_content_provider(shortTone.size(), "audio/mpeg",
                                     [this, first](size_t offset, size_t length, httplib::DataSink& sink) {
                                         if (first && offset >= shortTone.size() / 2) {
                                             return false;
                                         }
                                         const size_t end = first ? shortTone.size() / 2 : offset + length;
                                         return sink.write(shortTone.data() + offset, end - offset);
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
        server.start();
    }
    void TearDown() override { sounds.clear(); }

    qtplatform::QtSound& makeSound() {
        sounds.push_back(factory.createQtSound());
        reports.push_back(std::make_unique<Reports>());
        Reports* out = reports.back().get();
        sounds.back()->setEvents({
            .onState = {},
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

    std::string tagged;
    std::string shortTone;
    // The Range header of each request to the cut files, "" for none, noted on the server's thread.
    std::size_t noteRange(const std::string& range) {
        std::lock_guard lock(rangesMutex);
        rangesSeen.push_back(range);
        return rangesSeen.size();
    }
    std::vector<std::string> rangesAsked() {
        std::lock_guard lock(rangesMutex);
        return rangesSeen;
    }
    std::mutex rangesMutex;
    std::vector<std::string> rangesSeen;
    qttest::LocalServer server;
    QNetworkAccessManager network;
    qtplatform::QtSongSource songs{network};
    qtplatform::QtDebugLog log{false};
    qtplatform::MediaModule media{log, ARTIST_MEDIA_MODULE_PATH};
    qtplatform::QtSoundControl control{&media};
    qtplatform::QtSoundFactory factory{songs, control};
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

TEST_F(SoundEngineTest, playsOnTheDeviceWhenThereIsOneAndAgainstTheClockOtherwise) {
    auto& sound = makeSound();
    playUntilHeard(sound, "/tone.mp3");
    EXPECT_EQ(sound.playsOnDevice(), audioDeviceExpected());
}

TEST_F(SoundEngineTest, volumeAndPanShapeThePeaksOfWhatIsHeard) {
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

TEST_F(SoundEngineTest, readsId3v2AndId3v1Tags) {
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

TEST_F(SoundEngineTest, sourcesThatGoWrongFailOrEndEarlyWithoutHanging) {
    struct Case {
        std::string url;
        PlaybackPhase outcome;
    };
    const std::vector<Case> cases = {
        {server.url("/page.html"), PlaybackPhase::Failed},
        {"http://127.0.0.1:1/nothing-listens.mp3", PlaybackPhase::Failed},
        {"file:///etc/hostname", PlaybackPhase::Failed},
        {server.url("/truncated.mp3"), PlaybackPhase::Ended},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].url);
        auto& sound = makeSound();
        sound.load(cases[i].url, 1000);
        sound.play(0);
        ASSERT_TRUE(waitForPhase(sound, cases[i].outcome, 10000)) << platform::phaseName(sound.phase());
        qttest::spin(100);
        soundtest::expectSettledAs(sound, reportsOf(i), cases[i].outcome);
    }
}

TEST_F(SoundEngineTest, aDownloadCutMidwayAsksForTheRestAndPlaysTheWholeFile) {
    struct Case {
        const char* path;
        bool hostTakesRanges;
    };
    for (const Case& c : {Case{"/cut.mp3", true}, Case{"/cut-no-ranges.mp3", false}}) {
        SCOPED_TRACE(c.path);
        {
            std::lock_guard lock(rangesMutex);
            rangesSeen.clear();
        }
        auto& sound = makeSound();
        const std::size_t index = sounds.size() - 1;
        sound.load(server.url(c.path), 1000);
        sound.play(0);
        ASSERT_TRUE(waitForPhase(sound, PlaybackPhase::Ended, 15000)) << platform::phaseName(sound.phase());
        const Reports& seen = reportsOf(index);
        EXPECT_TRUE(seen.errors.empty()) << seen.errors.front();
        EXPECT_EQ(seen.ends, 1);
        const std::vector<std::string> ranges = rangesAsked();
        ASSERT_GE(ranges.size(), 2u);
        EXPECT_EQ(ranges[0], "");
        EXPECT_EQ(ranges[1].rfind("bytes=", 0), 0u) << ranges[1];
        EXPECT_GE(std::stoll(ranges[1].substr(6)), 1) << "from the byte it reached";
        EXPECT_EQ(sound.bytesLoaded(), static_cast<std::int64_t>(shortTone.size()));
        EXPECT_EQ(sound.bytesTotal(), sound.bytesLoaded());
        EXPECT_GT(sound.loadedMs(), 3500) << "the whole 4 s file, not the half that came first";
    }
}

// A closed song's PCM (megabytes) goes back to the system: a trim follows, once; a sound that decoded
// nothing leaves no trim behind.
TEST_F(SoundEngineTest, closingADecodedSongTrimsTheHeapOnceAndClosingAnEmptySoundDoesNot) {
    // A trim an earlier test in this process asked for would land in the windows below.
    ASSERT_TRUE(qttest::waitUntil([] { return !qtplatform::HeapTrim::pending(); },
                                  qtplatform::HeapTrim::kDelayMs + 1000));
    auto& empty = makeSound();
    empty.load(server.url("/page.html"), kStartBufferMs);
    ASSERT_TRUE(waitForPhase(empty, PlaybackPhase::Failed));
    const int before = qtplatform::HeapTrim::trimsDone();
    empty.close();
    qttest::spin(qtplatform::HeapTrim::kDelayMs + 500);
    EXPECT_EQ(qtplatform::HeapTrim::trimsDone(), before) << "a sound with nothing decoded trimmed the heap";

    auto& song = makeSound();
    playUntilHeard(song, "/tone.mp3");
    song.close();
    song.close();
    ASSERT_TRUE(qttest::waitUntil([&] { return qtplatform::HeapTrim::trimsDone() > before; },
                                  qtplatform::HeapTrim::kDelayMs + 3000));
    qttest::spin(500);
    EXPECT_EQ(qtplatform::HeapTrim::trimsDone(), before + 1);
}

TEST_F(SoundEngineTest, theFactoryListsTheSoundsAliveClosedOrNot) {
    auto& sound = makeSound();
    sound.load(server.url("/tone.mp3"), kStartBufferMs);
    makeSound();
    sound.close();
    EXPECT_EQ(factory.liveSounds().size(), 2u);
    EXPECT_EQ(factory.liveSounds()[0], &sound);
    sounds.pop_back();
    EXPECT_EQ(factory.liveSounds().size(), 1u);
}

// A host that declares a 1 GiB MP3 and sends it as fast as loopback takes it: the download goes no further
// than the decoder, so the sound ends at its 15 minutes having fetched little more than those 15 minutes,
// and memory holds no more than their PCM.
TEST_F(SoundEngineTest, aHugeMp3FromAFastHostIsFetchedOnlyUpToItsLongestLength) {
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
