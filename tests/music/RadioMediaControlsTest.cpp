/*
 * Drives the radio through the desktop's media controls and checks that each request has the
 * effect of the player's own control. Requests go in through desktop(); the outcome is read from
 * the published state in shown(), from the sound and from the player's display. The media session
 * looks at the player at intervals, so settle() runs the clock for two of them before most checks.
 * Destroying the app and playing again stands for a new launch, which the kept volume must
 * survive.
 */
#include "RadioFixture.h"

#include "platform/MediaSession.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::MediaStatus;
using platform::PlaybackPhase;

// The radio as the desktop's media controls see and drive it.
class RadioMediaControlsTest : public RadioFixture {
protected:
    // The songs differ in title, artist and id, so each of these tells which one plays. At the
    // default 20,000 ms of song per second, the 60 s file takes about the 3 s advanced here to
    // arrive.
    void playTwoSongs() {
        fake.sounds.setDefaultFile(file(60'000));
        playRadio({{"Dreams", "Nova Lark", "77", "s9"}, {"Night Drive", "Guest Star", "12", "s2"}});
        fake.clock.advance(3000);
        ASSERT_EQ(sound()->phase(), PlaybackPhase::Playing);
    }
    const platform::MediaCommands& desktop() { return fake.mediaControls.desktop(); }
    platform::MediaState shown() { return fake.mediaControls.shown(); }
    // A session look later, and a restart passed where one was asked for.
    void settle() { fake.clock.advance(platform::MediaSession::kLookIntervalMs * 2); }
    // The knob's x is the volume in percent: 80 is 0.8 and 30 is 0.3.
    stage::DisplayObject& knob() { return *stage().findByPath(kRadio + "/volumeSlider/knob"); }
};

TEST_F(RadioMediaControlsTest, theDesktopSeesTheSongPlayingWithItsLengthOnceKnownAndEachChangeOnce) {
    // At 10,000 ms of song per second the 60 s file takes 6 s to arrive, so the first look finds
    // it incomplete and the one 7 s later finds it whole.
    fake.sounds.setDefaultFile(file(60'000, 10'000));
    playRadio({{"Dreams", "Nova Lark", "77", "s9"}, {"Night Drive", "Guest Star", "12", "s2"}});
    settle();
    platform::MediaState state = shown();
    EXPECT_EQ(state.status, MediaStatus::Playing);
    EXPECT_EQ(state.track.title, "Dreams");
    EXPECT_EQ(state.track.artist, "Nova Lark");
    EXPECT_EQ(state.track.album, "") << "the radio has no album";
    EXPECT_EQ(state.track.lengthUs, 0) << "not known while the song arrives";
    // A search from position 0 backwards can match only at the start, so a result of 0 means the
    // id has this prefix.
    EXPECT_EQ(state.track.id.rfind("/org/novalark/FanApp/track/", 0), 0u) << state.track.id;
    EXPECT_TRUE(state.canPlay && state.canPause && state.canGoNext && state.canGoPrevious && state.canSeek);
    EXPECT_DOUBLE_EQ(state.volume, 0.8) << "the knob's place in the design";

    fake.clock.advance(7000);
    // Lengths are published in microseconds: 60,000 ms times 1000.
    EXPECT_EQ(shown().track.lengthUs, 60'000'000);
    EXPECT_EQ(shown().track.id, state.track.id) << "the same song keeps its id";
    const auto& published = fake.mediaControls.published();
    for (std::size_t i = 1; i < published.size(); ++i) {
        EXPECT_NE(published[i], published[i - 1]) << "publish " << i << " repeats the one before";
    }
    EXPECT_TRUE(fake.mediaControls.seeks().empty()) << "playing on is no jump";
}

TEST_F(RadioMediaControlsTest, eachRequestDoesWhatTheRadiosOwnControlDoes) {
    // The request runs about 3 s into the first song and the check runs after settle(). Both are
    // closures on the test, so they read the sound and the published state at the moment they are
    // called.
    struct Case {
        const char* name;
        std::function<void()> request;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"pause", [this] { desktop().pause(); },
         [this] {
             EXPECT_EQ(sound()->phase(), PlaybackPhase::Paused);
             EXPECT_EQ(shown().status, MediaStatus::Paused);
             EXPECT_EQ(clipAt(kRadio + "/playBtn")->currentFrame(), 1) << "the play look";
         }},
        {"pause then play resumes where it paused",
         [this] {
             desktop().pause();
             const int pausedAt = sound()->positionMs();
             // The 2 s spent paused must not count towards the position, which may differ from
             // pausedAt by less than 200 ms.
             fake.clock.advance(2000);
             desktop().play();
             EXPECT_GE(sound()->positionMs(), pausedAt);
             EXPECT_LT(sound()->positionMs(), pausedAt + 200);
         },
         [this] {
             EXPECT_EQ(sound()->phase(), PlaybackPhase::Playing);
             EXPECT_EQ(shown().status, MediaStatus::Playing);
         }},
        {"play-pause twice",
         [this] {
             desktop().playPause();
             // The clock does not move between the two requests, so the pause has to show at once,
             // without settle().
             EXPECT_EQ(shown().status, MediaStatus::Paused);
             desktop().playPause();
         },
         [this] { EXPECT_EQ(shown().status, MediaStatus::Playing); }},
        {"next plays and reports the next song", [this] { desktop().next(); },
         [this] {
             // The file name joins title and artist id, with the space encoded.
             EXPECT_EQ(sound()->url(), "http://radio.test/songs/Night%20Drive_12.mp3");
             EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"Dreams", "Night Drive"}));
             EXPECT_EQ(shown().track.title, "Night Drive");
             EXPECT_EQ(shown().track.artist, "Guest Star");
             EXPECT_EQ(radioText("status_txt"), "2. Night Drive - Guest Star");
         }},
        {"previous wraps to the last song", [this] { desktop().previous(); },
         [this] {
             EXPECT_EQ(shown().track.title, "Night Drive");
             EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"Dreams", "Night Drive"}));
         }},
        {"set position to 25 s", [this] { desktop().setPosition(shown().track.id, 25'000'000); },
         [this] {
             // The upper bound leaves room for what settle() plays after the jump.
             EXPECT_GE(sound()->positionMs(), 25'000);
             EXPECT_LT(sound()->positionMs(), 26'000);
             ASSERT_EQ(fake.mediaControls.seeks().size(), 1u);
             EXPECT_NEAR(fake.mediaControls.seeks()[0], 25'000'000, 600'000);
             EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"Dreams", "Dreams"}))
                 << "the scrubber restarts the song through its report";
         }},
        {"set position of a song no longer playing does nothing",
         [this] { desktop().setPosition("/org/novalark/FanApp/track/999", 25'000'000); },
         [this] {
             // The song was about 3 s in; had the stale id been accepted, the position would be
             // past 25 s.
             EXPECT_LT(sound()->positionMs(), 10'000);
             EXPECT_TRUE(fake.mediaControls.seeks().empty());
         }},
        {"seek 10 s back from 3 s holds at the start", [this] { desktop().seek(-10'000'000); },
         [this] { EXPECT_LT(sound()->positionMs(), 1000); }},
        {"volume 0.3 moves the knob and reaches the sound", [this] { desktop().setVolume(0.3); },
         [this] {
             EXPECT_DOUBLE_EQ(knob().x(), 30);
             EXPECT_DOUBLE_EQ(sound()->volume(), 0.3);
             EXPECT_DOUBLE_EQ(shown().volume, 0.3);
         }},
        {"stop pauses at the start", [this] { desktop().stop(); },
         [this] {
             EXPECT_EQ(shown().status, MediaStatus::Stopped);
             // This play belongs to the check because stop must first be seen as Stopped, before
             // the song starts again.
             desktop().play();
             EXPECT_LT(sound()->positionMs(), 200) << "a play after stop starts the song again";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The app goes first and the records are cleared after it, so nothing from the previous
        // case counts in this one. The kept volume is not cleared: after the volume case the knob
        // starts at 30, so a later case must not expect 80.
        app.reset();
        fake.http.forgetSent();
        fake.mediaControls = {};
        playTwoSongs();
        c.request();
        settle();
        c.check();
    }
}

TEST_F(RadioMediaControlsTest, leavingTheRadioShowsStoppedWithNothingToPlay) {
    playTwoSongs();
    settle();
    tap(kHub + "/back_rad");
    settle();
    const platform::MediaState state = shown();
    EXPECT_EQ(state.status, MediaStatus::Stopped);
    EXPECT_FALSE(state.canPlay || state.canPause || state.canGoNext || state.canSeek);
    // With no player the track equals a default-constructed one, so no title or id of the last
    // song lingers.
    EXPECT_EQ(state.track, platform::MediaTrack{});

    const std::size_t publishes = fake.mediaControls.published().size();
    desktop().play();
    desktop().next();
    fake.clock.advance(1000);
    EXPECT_EQ(fake.mediaControls.published().size(), publishes) << "requests with no player do nothing";
}

TEST_F(RadioMediaControlsTest, theKnobStartsWhereTheFanLeftIt) {
    playTwoSongs();
    EXPECT_DOUBLE_EQ(knob().x(), 80) << "a first launch: the design's place";
    // The app is destroyed right after this request without the clock moving, so the volume has to
    // be kept at once.
    desktop().setVolume(0.45);
    app.reset();
    playTwoSongs();
    EXPECT_DOUBLE_EQ(knob().x(), 45);
    EXPECT_DOUBLE_EQ(sound()->volume(), 0.45) << "the first sample already at the kept volume";

    const stage::Point from = knob().globalPosition();
    // The pointer goes from 2 px inside the knob to 23 px left of its origin, 25 px in all, and 45
    // - 25 gives 20.
    fake::drag(fake.clock, stage(), {from.x + 2, from.y + 2}, {from.x - 23, from.y + 2}, 5, 20);
    app.reset();
    playTwoSongs();
    EXPECT_DOUBLE_EQ(knob().x(), 20) << "a drag of the knob is kept too";
}

} // namespace
