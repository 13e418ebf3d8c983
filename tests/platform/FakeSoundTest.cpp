/*
 * Pins down how the simulated sound behaves on virtual time, so that tests relying on it can count
 * on exact figures. A sound is loaded and played, the clock is moved by hand, and the download and
 * playback advance with it. Events are gathered in lists and compared with the sound's own state.
 * Some tests also reach into the simulation to finish, fail or cut the download.
 */
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::PlaybackPhase;

class FakeSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The file holds 20 s of audio and arrives at 10 s of audio per second, so the whole
        // download takes 2 s of clock time. The timings in the tests follow from these two
        // numbers.
        fake::FakeSoundFile file;
        file.lengthMs = 20'000;
        file.downloadMsPerSecond = 10'000;
        file.tags = {"Dreams", "Nova Lark"};
        fake.sounds.setFile(kUrl, file);
        sound = fake.sounds.createSound();
        platform::SoundEvents events;
        events.onState = [this](PlaybackPhase phase) { phases.push_back(phase); };
        events.onEnd = [this] { ++ends; };
        events.onTags = [this](const platform::SoundTags& tags) { tagTitles.push_back(tags.title); };
        events.onError = [this](const std::string& error) { errors.push_back(error); };
        sound->setEvents(events);
    }
    // Refers to the sound created last, so a test that creates a second one no longer reaches the
    // fixture's sound through it.
    fake::FakeSound& simulated() { return *fake.sounds.latest(); }

    static constexpr const char* kUrl = "http://radio.test/songs/Dreams_77.mp3";
    fake::FakePlatform fake;
    // Declared after the fake platform and therefore destroyed before it.
    std::unique_ptr<platform::Sound> sound;
    std::vector<PlaybackPhase> phases;
    std::vector<std::string> tagTitles;
    std::vector<std::string> errors;
    int ends = 0;
};

TEST_F(FakeSoundTest, waitsForTheStartBufferThenPlaysWhileTheFileArrivesAndEnds) {
    sound->load(kUrl, 5000);
    sound->play(0);
    EXPECT_EQ(sound->phase(), PlaybackPhase::Loading);
    EXPECT_TRUE(phases.empty()) << "events never come inside the logic's calls";
    fake.clock.advance(400);
    EXPECT_EQ(sound->phase(), PlaybackPhase::Loading) << "4 s of audio is less than the start buffer";
    // The half second now passed has brought in 5 s of audio, exactly the start buffer asked for,
    // and that is enough to begin.
    fake.clock.advance(100);
    EXPECT_EQ(sound->phase(), PlaybackPhase::Playing);
    EXPECT_EQ(tagTitles, std::vector<std::string>{"Dreams"});
    // At 1.5 s in total, 15 s of audio has arrived but only 1 s has played, because playback began
    // at the half second. The byte counts follow at 16,000 bytes per second of audio.
    fake.clock.advance(1000);
    EXPECT_EQ(sound->positionMs(), 1000);
    EXPECT_EQ(sound->loadedMs(), 15'000) << "the length so far grows while the file arrives";
    EXPECT_EQ(sound->bytesTotal(), 16'000 * 20);
    EXPECT_EQ(sound->bytesLoaded(), 16'000 * 15);
    EXPECT_GT(sound->peakLeft(), 0);
    fake.clock.advance(19'000);
    EXPECT_EQ(sound->phase(), PlaybackPhase::Ended);
    EXPECT_EQ(sound->positionMs(), 20'000);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(sound->peakLeft(), 0);
    EXPECT_EQ(phases, (std::vector<PlaybackPhase>{PlaybackPhase::Loading, PlaybackPhase::Playing,
                                                  PlaybackPhase::Ended}));
}

// The rest of the contract runs against the engine too, in SoundContractTest.
TEST_F(FakeSoundTest, recordsWhatWasLoadedAndWhichDownloadsWereCancelled) {
    sound->load(kUrl, 0);
    sound->play(0);
    // Half of the file is in at this point, so stopping and closing happen in mid-download.
    // Closing, not stopping, is what cancels it.
    fake.clock.advance(1000);
    sound->stop();
    EXPECT_TRUE(simulated().isDownloading()) << "a stop keeps the download going";
    sound->close();
    sound->load("http://radio.test/songs/Other_1.mp3", 0);
    simulated().completeDownload();
    sound->close();
    EXPECT_EQ(fake.sounds.loadedUrls(),
              (std::vector<std::string>{kUrl, "http://radio.test/songs/Other_1.mp3"}));
    EXPECT_EQ(fake.sounds.cancelledUrls(), std::vector<std::string>{kUrl})
        << "a file that had arrived is not";
}

TEST_F(FakeSoundTest, theAppWideSwitchStopsEverySound) {
    auto second = fake.sounds.createSound();
    sound->load(kUrl, 0);
    second->load("http://radio.test/songs/Other_1.mp3", 0);
    sound->play(0);
    second->play(0);
    fake.clock.advance(500);
    fake.platform().sound.stopAllSound();
    EXPECT_EQ(sound->phase(), PlaybackPhase::Paused);
    EXPECT_EQ(second->phase(), PlaybackPhase::Paused);
    // Counts uses of the switch, not the sounds it paused.
    EXPECT_EQ(fake.sound.stopCount(), 1);
}

TEST_F(FakeSoundTest, testsFailOrCutTheDownloadAndSetThePeaks) {
    sound->load(kUrl, 5000);
    sound->play(0);
    fake.clock.advance(200);
    simulated().failDownload("HTTP 404");
    // Lets the clock run what is due before the failure is checked, since events are not delivered
    // inside the call that causes them.
    fake.clock.runDue();
    EXPECT_EQ(sound->phase(), PlaybackPhase::Failed);
    EXPECT_EQ(errors, std::vector<std::string>{"HTTP 404"});
    sound->play(0);
    EXPECT_EQ(sound->phase(), PlaybackPhase::Failed) << "only a new load leaves Failed";

    sound->load(kUrl, 5000);
    sound->play(0);
    fake.clock.advance(300);
    // Only 3 s has arrived, short of the 5 s buffer. Cutting makes that the whole file, so waiting
    // for more would never end, and playback later ends at 3000 ms instead of 20,000.
    simulated().cutDownload();
    EXPECT_EQ(sound->phase(), PlaybackPhase::Playing) << "what arrived plays, though less than the buffer";
    EXPECT_EQ(sound->bytesLoaded(), sound->bytesTotal());
    simulated().setPeaks(0.8, 0.4);
    sound->setVolume(0.5);
    sound->setPan(0.5);
    // Volume scales both sides, while a pan to the right lowers only the left: 0.8 * 0.5 * 0.5 =
    // 0.2 against 0.4 * 0.5 = 0.2.
    EXPECT_DOUBLE_EQ(sound->peakLeft(), 0.8 * 0.5 * 0.5);
    EXPECT_DOUBLE_EQ(sound->peakRight(), 0.4 * 0.5);
    fake.clock.advance(3000);
    EXPECT_EQ(sound->phase(), PlaybackPhase::Ended);
    EXPECT_EQ(sound->positionMs(), 3000);
}

TEST_F(FakeSoundTest, aHandlerMayDestroyItsSound) {
    platform::SoundEvents events;
    // Replaces the fixture's handlers, leaving the others unset. The sound is destroyed while its
    // own event is being delivered, so the simulation must not touch it after the handler returns.
    events.onEnd = [this] { sound.reset(); };
    sound->setEvents(events);
    sound->load(kUrl, 0);
    simulated().completeDownload();
    sound->play(19'950);
    // Only 50 ms is left to play, so the end falls early in this step and the clock goes on for
    // 450 ms with the sound already gone.
    fake.clock.advance(500);
    EXPECT_EQ(sound, nullptr);
    EXPECT_TRUE(fake.sounds.sounds().empty());
}

} // namespace
