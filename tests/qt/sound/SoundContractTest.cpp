// The contract of platform::Sound, run against the simulated sound on its virtual clock and against the Qt
// engine streaming from a local HTTP server, so that the fake the logic tests lean on cannot drift from the
// engine the app plays with. Each driver serves the same sources: a 10 s tone that arrives at once, a 4 s
// tone, a 20 s tone at about twice real time, the 4 s tone cut halfway and a missing file.

#include "QtTestSupport.h"
#include "SoundOutcome.h"
#include "platform/fake/FakePlatform.h"
#include "qt/MediaModule.h"
#include "qt/QtDebugLog.h"
#include "qt/QtSoundControl.h"
#include "qt/QtSoundFactory.h"
#include "qt/network/QtSongSource.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::PlaybackPhase;

// Both drivers must know every value. A new one needs a file set in the FakeSoundDriver
// constructor, and a route and a url() case in QtSoundDriver.
enum class Source { Tone, Short, Slow, Cut, Missing };

// Longer than the 4 s tone on purpose of the cases that use it: that tone can never fill 5000 ms,
// so it starts only because the whole file has arrived. The slow tone, at twice real time, fills
// it after about 2.5 s.
constexpr int kStartBufferMs = 5000;

// The simulated sound: every wait advances the virtual clock.
class FakeSoundDriver {
public:
    FakeSoundDriver() {
        // The second number is how many ms of sound arrive in a second of virtual time: at 200'000
        // the 10 s tone is complete after 50 ms, while at 2000 the 20 s tone takes 10 s.
        fake.sounds.setFile(url(Source::Tone), file(10'000, 200'000));
        fake.sounds.setFile(url(Source::Short), file(4000, 200'000));
        fake.sounds.setFile(url(Source::Slow), file(20'000, 2000));
        fake::FakeSoundFile cut = file(4000, 1000);
        // At 1000 ms of sound a second the download runs for 2 s, then breaks off with half of the
        // 4 s there.
        cut.cutAtMs = 2000;
        fake.sounds.setFile(url(Source::Cut), cut);
        fake::FakeSoundFile missing;
        missing.failure = "HTTP 404";
        fake.sounds.setFile(url(Source::Missing), missing);
    }

    std::unique_ptr<platform::Sound> makeSound() { return fake.sounds.createSound(); }
    std::string url(Source source) const {
        // The enum's number names the file, so Tone is 0.mp3 and Missing is 4.mp3. The constructor
        // registers files through this same method, which keeps both sides in step if the enum is
        // reordered.
        return "http://songs.test/" + std::to_string(static_cast<int>(source)) + ".mp3";
    }
    bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
        // The condition is tested before the clock moves, so one that already holds costs no
        // virtual time. Steps of 10 ms let it see states that a single jump over the whole timeout
        // would pass by.
        for (int waitedMs = 0; !done(); waitedMs += kTickMs) {
            if (waitedMs > timeoutMs) {
                return false;
            }
            fake.clock.advance(kTickMs);
        }
        return true;
    }
    void spin(int ms) { fake.clock.advance(ms); }
    void stopAllSound() { fake.platform().sound.stopAllSound(); }

private:
    static constexpr int kTickMs = 10;

    static fake::FakeSoundFile file(int lengthMs, int downloadMsPerSecond) {
        fake::FakeSoundFile file;
        file.lengthMs = lengthMs;
        file.downloadMsPerSecond = downloadMsPerSecond;
        return file;
    }

    fake::FakePlatform fake;
};

// Binary mode keeps the MP3 bytes as they are on every platform. A file that cannot be opened
// gives an empty string, not an error.
std::string readSound(const std::string& name) {
    std::ifstream in(std::string(ARTIST_TEST_SOUNDS_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The Qt engine, on the event loop and a local server.
class QtSoundDriver {
public:
    QtSoundDriver() {
        auto& routes = m_server.routes();
        routes.Get("/tone.mp3", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_tone, "audio/mpeg");
        });
        routes.Get("/short.mp3", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(m_shortTone, "audio/mpeg");
        });
        // About twice real time: 4 KB every 125 ms of a 128 kbit/s file.
        routes.Get("/slow.mp3", [this](const httplib::Request&, httplib::Response& res) {
            // The provider is called again for each piece, with the offset reached so far. A piece
            // of 4096 bytes is 256 ms of sound at 128 kbit/s and comes after a 125 ms sleep, hence
            // the double pace; the whole 20 s take about 10 s.
            res.set_content_provider(
                m_slowTone.size(), "audio/mpeg",
                [this, quitting = m_quitting](size_t offset, size_t length, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(125));
                    // Checked after the sleep, so a transfer still running when the driver goes
                    // away gives up within one piece instead of sending the rest of the file.
                    // Returning false ends the transfer.
                    if (*quitting) {
                        return false;
                    }
                    return sink.write(m_slowTone.data() + offset, std::min<size_t>(length, 4096));
                });
        });
        // The length of the whole file is announced, then the connection closes halfway, and the host has
        // nothing beyond: the rest, asked for with a range, is not there (416), so what arrived is the file.
        routes.Get("/cut.mp3", [this](const httplib::Request& req, httplib::Response& res) {
            if (req.has_header("Range")) {
                res.status = 416;
                return;
            }
            res.set_content_provider(m_shortTone.size(), "audio/mpeg",
                                     [this](size_t offset, size_t, httplib::DataSink& sink) {
                                         // The first call, at offset 0, sends half of the file in
                                         // one write. The next call comes with the offset at that
                                         // half and returns false, which breaks the connection
                                         // short of the announced length.
                                         if (offset >= m_shortTone.size() / 2) {
                                             return false;
                                         }
                                         return sink.write(m_shortTone.data(), m_shortTone.size() / 2);
                                     });
        });
        routes.Get("/missing.mp3", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not found", "text/plain");
        });
        m_server.start();
    }
    // Raised before any member is destroyed, so the slow transfer is already on its way out when
    // the server goes.
    ~QtSoundDriver() { *m_quitting = true; }
    QtSoundDriver(const QtSoundDriver&) = delete;
    QtSoundDriver& operator=(const QtSoundDriver&) = delete;

    std::unique_ptr<platform::Sound> makeSound() { return m_factory.createSound(); }
    std::string url(Source source) const {
        switch (source) {
        case Source::Tone:
            return m_server.url("/tone.mp3");
        case Source::Short:
            return m_server.url("/short.mp3");
        case Source::Slow:
            return m_server.url("/slow.mp3");
        case Source::Cut:
            return m_server.url("/cut.mp3");
        // Missing leaves the switch for the return below it. With no default label, a compiler
        // that warns about switches can point at a Source value left out here.
        case Source::Missing:
            break;
        }
        return m_server.url("/missing.mp3");
    }
    bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
        return qttest::waitUntil(done, timeoutMs);
    }
    void spin(int ms) { qttest::spin(ms); }
    void stopAllSound() { m_control.stopAllSound(); }

private:
    // Shared, because the slow route's provider keeps its own copy of the pointer and the flag
    // must last as long as that provider does.
    std::shared_ptr<std::atomic<bool>> m_quitting = std::make_shared<std::atomic<bool>>(false);
    std::string m_tone = readSound("tone-v2.mp3");
    std::string m_shortTone = readSound("tone-v1.mp3");
    std::string m_slowTone = readSound("tone-20s.mp3");
    // Declared after the flag and the tones, so it is destroyed before them: its handlers read
    // those strings through the driver. The members below build on each other in the same way,
    // down to the factory, which needs the songs and the control.
    qttest::LocalServer m_server;
    QNetworkAccessManager m_network;
    qtplatform::QtSongSource m_songs{m_network};
    qtplatform::QtDebugLog m_log{false};
    qtplatform::MediaModule m_media{m_log, ARTIST_MEDIA_MODULE_PATH};
    qtplatform::QtSoundControl m_control{&m_media};
    qtplatform::QtSoundFactory m_factory{m_songs, m_control};
};

// What one sound reported.
struct Reports {
    std::vector<PlaybackPhase> phases;
    std::vector<std::string> errors;
    int tags = 0;
    int ends = 0;
    // One total over every kind of report, so a test can tell that nothing at all was reported
    // between two moments.
    std::size_t count() const {
        return phases.size() + errors.size() + static_cast<std::size_t>(tags + ends);
    }
};

template <class Driver> class SoundContractTest : public ::testing::Test {
protected:
    platform::Sound& makeSound() {
        // A sound and its Reports are added together, so both have the same index. Each lives in
        // its own heap object, which keeps the returned reference and the pointer held by the
        // callbacks valid when the vectors grow with the next sound.
        m_sounds.push_back(driver.makeSound());
        m_reports.push_back(std::make_unique<Reports>());
        Reports* out = m_reports.back().get();
        m_sounds.back()->setEvents({
            .onState = [out](PlaybackPhase phase) { out->phases.push_back(phase); },
            .onTags = [out](const platform::SoundTags&) { ++out->tags; },
            .onEnd = [out] { ++out->ends; },
            .onError = [out](const std::string& error) { out->errors.push_back(error); },
        });
        return *m_sounds.back();
    }
    // The index is the order of the makeSound() calls in the test, starting at 0.
    const Reports& reportsOf(std::size_t index) const { return *m_reports[index]; }

    bool waitForPhase(platform::Sound& sound, PlaybackPhase phase, int timeoutMs = 10000) {
        // Polls the phase itself, not the reported events, so the matching onState may still be on
        // its way when this returns.
        return driver.waitUntil([&] { return sound.phase() == phase; }, timeoutMs);
    }
    // Loads a source, plays it from 0 and waits until it is heard.
    void playUntilHeard(platform::Sound& sound, Source source) {
        sound.load(driver.url(source), kStartBufferMs);
        sound.play(0);
        // The ASSERT macros need a function returning void, and a failure leaves only this helper:
        // the calling test carries on with its next line.
        ASSERT_TRUE(waitForPhase(sound, PlaybackPhase::Playing)) << platform::phaseName(sound.phase());
        ASSERT_TRUE(driver.waitUntil([&] { return sound.positionMs() > 200; }, 5000)) << sound.positionMs();
    }

    // Declared first, so that the sounds go before what they stream from.
    Driver driver;

private:
    // Declared before the sounds and so destroyed after them: the callbacks inside each sound
    // point at these reports.
    std::vector<std::unique_ptr<Reports>> m_reports;
    std::vector<std::unique_ptr<platform::Sound>> m_sounds;
};

struct DriverNames {
    template <class Driver> static std::string GetName(int) {
        // Every driver other than the fake is called "qt", so a third one in Drivers needs a name
        // of its own here to be told apart in the results.
        return std::is_same_v<Driver, FakeSoundDriver> ? "fake" : "qt";
    }
};

using Drivers = ::testing::Types<FakeSoundDriver, QtSoundDriver>;
TYPED_TEST_SUITE(SoundContractTest, Drivers, DriverNames);

TYPED_TEST(SoundContractTest, waitsForTheStartBufferThenPlaysWhileTheFileArrives) {
    // The fixture is a template over the driver, so its members are reached through this-> in
    // every typed test.
    auto& sound = this->makeSound();
    sound.load(this->driver.url(Source::Slow), kStartBufferMs);
    sound.play(0);
    EXPECT_EQ(sound.phase(), PlaybackPhase::Loading);
    EXPECT_TRUE(this->reportsOf(0).phases.empty()) << "events never come inside the logic's calls";
    int loadedWhenPlaying = 0;
    std::int64_t bytesWhenPlaying = 0;
    ASSERT_TRUE(this->driver.waitUntil(
        [&] {
            // Noted inside the condition, so that the values belong to the very poll that found
            // the sound playing. Read after the wait, they could already include more of the
            // download.
            loadedWhenPlaying = sound.loadedMs();
            bytesWhenPlaying = sound.bytesLoaded();
            return sound.phase() == PlaybackPhase::Playing;
        },
        15000));
    EXPECT_GE(loadedWhenPlaying, kStartBufferMs);
    EXPECT_LT(bytesWhenPlaying, sound.bytesTotal()) << "it plays before the whole file has arrived";
    EXPECT_LT(sound.loadedMs(), 20000);
    const auto& phases = this->reportsOf(0).phases;
    // The phase changes first and its event follows, so the event gets a wait of its own. The
    // reference above sees the later entries, as it refers to the live vector.
    EXPECT_TRUE(this->driver.waitUntil(
        [&] { return !phases.empty() && phases.back() == PlaybackPhase::Playing; }, 5000));
    // Exact equality also rules out a phase reported twice or a return to Loading in between.
    EXPECT_EQ(phases, (std::vector<PlaybackPhase>{PlaybackPhase::Loading, PlaybackPhase::Playing}));

    const int loadedBefore = sound.loadedMs();
    ASSERT_TRUE(this->driver.waitUntil([&] { return sound.positionMs() >= 1000; }, 10000))
        << sound.positionMs();
    EXPECT_GT(sound.loadedMs(), loadedBefore) << "the length so far grows while the file arrives";
    EXPECT_LE(sound.positionMs(), sound.loadedMs());
    EXPECT_GT(sound.peakLeft(), 0);
}

TYPED_TEST(SoundContractTest, stopKeepsThePositionAndPlayResumesThereOrAnywhereArrived) {
    auto& sound = this->makeSound();
    this->playUntilHeard(sound, Source::Tone);
    EXPECT_EQ(sound.loadedMs(), 10000);
    EXPECT_EQ(sound.bytesLoaded(), sound.bytesTotal());

    const int before = sound.positionMs();
    this->driver.spin(1000);
    const int advanced = sound.positionMs() - before;
    // Wide bounds around the 1000 ms waited, since the Qt driver runs on a real event loop.
    EXPECT_GT(advanced, 500);
    EXPECT_LT(advanced, 1600);

    sound.stop();
    EXPECT_EQ(sound.phase(), PlaybackPhase::Paused);
    const int stoppedAt = sound.positionMs();
    this->driver.spin(400);
    EXPECT_EQ(sound.positionMs(), stoppedAt);
    EXPECT_EQ(sound.peakLeft(), 0);
    EXPECT_EQ(sound.peakRight(), 0);

    sound.play(stoppedAt);
    // With the whole file there, playing resumes inside the call, with no Loading in between.
    EXPECT_EQ(sound.phase(), PlaybackPhase::Playing);
    EXPECT_GE(sound.positionMs(), stoppedAt);
    ASSERT_TRUE(this->driver.waitUntil([&] { return sound.positionMs() > stoppedAt + 100; }, 3000));
    // The upper bound catches a sound that jumps ahead on resuming instead of going on from where
    // it stopped.
    EXPECT_LT(sound.positionMs(), stoppedAt + 1500);

    sound.play(8000);
    EXPECT_GE(sound.positionMs(), 8000);
    EXPECT_EQ(sound.phase(), PlaybackPhase::Playing);
    sound.play(60'000);
    EXPECT_EQ(sound.positionMs(), 10000) << "past the end of a file that has arrived is its end";
}

TYPED_TEST(SoundContractTest, reportsTheEndOnceAndPlaysAgainFromThePositionAsked) {
    auto& sound = this->makeSound();
    sound.load(this->driver.url(Source::Short), kStartBufferMs);
    sound.play(0);
    ASSERT_TRUE(this->waitForPhase(sound, PlaybackPhase::Ended)) << platform::phaseName(sound.phase());
    // Time for a second end report to show up, if there were one.
    this->driver.spin(300);
    EXPECT_EQ(this->reportsOf(0).ends, 1);
    EXPECT_TRUE(this->reportsOf(0).errors.empty());
    EXPECT_EQ(sound.positionMs(), 4000);
    EXPECT_EQ(sound.loadedMs(), 4000);
    EXPECT_EQ(sound.peakLeft(), 0);
    EXPECT_EQ(
        this->reportsOf(0).phases,
        (std::vector<PlaybackPhase>{PlaybackPhase::Loading, PlaybackPhase::Playing, PlaybackPhase::Ended}));

    // Half a second is left from 3500 ms, and reaching the end again is reported again: one report
    // for each time it is played out.
    sound.play(3500);
    EXPECT_EQ(sound.phase(), PlaybackPhase::Playing);
    ASSERT_TRUE(this->waitForPhase(sound, PlaybackPhase::Ended, 5000));
    this->driver.spin(100);
    EXPECT_EQ(this->reportsOf(0).ends, 2);
}

TYPED_TEST(SoundContractTest, aMissingFileFailsAndACutOnePlaysWhatArrived) {
    struct Case {
        Source source;
        PlaybackPhase outcome;
    };
    const std::vector<Case> cases = {
        {Source::Missing, PlaybackPhase::Failed},
        {Source::Cut, PlaybackPhase::Ended},
    };
    // Each round makes exactly one sound, so i also picks that sound's reports.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(this->driver.url(cases[i].source));
        auto& sound = this->makeSound();
        // A 1000 ms start buffer is less than the 2 s that arrive of the cut file, so it can be
        // filled before the connection breaks.
        sound.load(this->driver.url(cases[i].source), 1000);
        sound.play(0);
        ASSERT_TRUE(this->waitForPhase(sound, cases[i].outcome)) << platform::phaseName(sound.phase());
        this->driver.spin(100);
        soundtest::expectSettledAs(sound, this->reportsOf(i), cases[i].outcome);
    }
}

TYPED_TEST(SoundContractTest, theAppWideSwitchStopsEverySoundPlayingOrWaiting) {
    auto& first = this->makeSound();
    auto& second = this->makeSound();
    auto& waiting = this->makeSound();
    this->playUntilHeard(first, Source::Tone);
    this->playUntilHeard(second, Source::Short);
    waiting.load(this->driver.url(Source::Slow), kStartBufferMs);
    waiting.play(0);
    // Filling the buffer takes about 2.5 s, so this sound is still waiting when the switch is
    // thrown.
    ASSERT_EQ(waiting.phase(), PlaybackPhase::Loading);

    const int firstBefore = first.positionMs();
    this->driver.stopAllSound();
    EXPECT_GE(first.positionMs(), firstBefore);
    // The position may move a little between the reading and the stop, but not leap.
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
    this->driver.spin(3500);
    // In 3.5 s about 7 s of sound arrive, well past the 5 s start buffer: a sound that still meant
    // to play would have started by now.
    EXPECT_EQ(waiting.phase(), PlaybackPhase::Paused);
    EXPECT_GT(waiting.loadedMs(), kStartBufferMs);
    EXPECT_EQ(first.positionMs(), firstAt);
    EXPECT_EQ(second.positionMs(), secondAt);
    EXPECT_EQ(this->reportsOf(1).ends, 0);

    first.play(firstAt);
    EXPECT_EQ(first.phase(), PlaybackPhase::Playing) << "a stopped sound still plays on when asked";
}

TYPED_TEST(SoundContractTest, closeCancelsTheDownloadAndReportsNothingMore) {
    auto& sound = this->makeSound();
    sound.load(this->driver.url(Source::Slow), kStartBufferMs);
    sound.play(0);
    ASSERT_TRUE(this->driver.waitUntil([&] { return sound.bytesLoaded() > 0; }, 5000));
    // Lets events already under way arrive before the count is taken, so that they are not
    // mistaken for reports made after close().
    this->driver.spin(50);
    const std::size_t reportsBefore = this->reportsOf(0).count();
    sound.close();
    EXPECT_EQ(sound.phase(), PlaybackPhase::Idle);
    EXPECT_EQ(sound.url(), "");
    // Several more pieces of the slow file would have come in this time if the download were still
    // running.
    this->driver.spin(600);
    EXPECT_EQ(sound.bytesLoaded(), 0);
    EXPECT_EQ(sound.loadedMs(), 0);
    EXPECT_EQ(this->reportsOf(0).count(), reportsBefore);
    sound.play(0);
    EXPECT_EQ(sound.phase(), PlaybackPhase::Idle) << "a closed sound has nothing to play";
}

TYPED_TEST(SoundContractTest, stopBeforePlayLeavesTheSoundIdleAndStopWhileWaitingKeepsThePlace) {
    auto& neverPlayed = this->makeSound();
    neverPlayed.load(this->driver.url(Source::Slow), kStartBufferMs);
    neverPlayed.stop();
    // Idle, not Paused: a sound that was never asked to play has no place to hold, even though its
    // download has begun.
    EXPECT_EQ(neverPlayed.phase(), PlaybackPhase::Idle);

    auto& waiting = this->makeSound();
    waiting.load(this->driver.url(Source::Slow), kStartBufferMs);
    waiting.play(3000);
    EXPECT_EQ(waiting.phase(), PlaybackPhase::Loading);
    // The place asked for is kept as it is although that part has not arrived yet; it is not cut
    // down to the length loaded so far.
    EXPECT_EQ(waiting.positionMs(), 3000) << "a sound waiting for its buffer is at the place it waits at";
    waiting.stop();
    EXPECT_EQ(waiting.phase(), PlaybackPhase::Paused);
    EXPECT_EQ(waiting.positionMs(), 3000);
}

} // namespace
