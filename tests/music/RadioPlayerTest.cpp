/*
 * Takes songs through the radio from feed to end: the feed fills the list and starts its first
 * song, and later changes by button, row, scrub or the end of a song go through a restart. Tests
 * tap the stage, let passRestart() carry the restart to its frame, then compare the display, the
 * loaded addresses and the play reports. A report goes out for each start, also when the same song
 * starts again, so reportedTitles() shows which restarts took place. The later tests cover songs
 * that fail to load and how they are asked for again.
 */
#include "RadioFixture.h"

#include <map>
#include <string>
#include <vector>

namespace {

using Fields = std::map<std::string, std::string>;
using platform::PlaybackPhase;

class RadioPlayerTest : public RadioFixture {};

TEST_F(RadioPlayerTest, theFeedStartsTheFirstSongAndReportsIt) {
    openRadio();
    auto request = fake.http.pendingFor("/reg_state_song_ART_APP.php");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->url, "http://radio.test/reg_state_song_ART_APP.php?id=Nova%20Lark")
        << "the artist name alone: no separator, no time";
    EXPECT_FALSE(request->isPost());
    // No file can be asked for yet, since its address is built from a title and an artist id that
    // only the feed supplies.
    EXPECT_TRUE(fake.sounds.loadedUrls().empty());

    // The two songs share no value, so a field taken from the wrong row, or an artist id mixed up
    // with a stream id, shows in the checks.
    std::vector<FeedSong> list = {{"Dreams", "Nova Lark", "77", "s9"},
                                  {"Night Drive", "Guest Star", "12", "s2"}};
    fake.http.respondTo("/reg_state_song_ART_APP.php", feed(list));
    EXPECT_EQ(radio().currentLabel(), "playing");
    EXPECT_EQ(radioText("art_nam"), "Nova Lark");
    EXPECT_EQ(radioText("status_txt"), "Dreams - Nova Lark") << "no row number before any change of song";
    EXPECT_EQ(radioText("songN"), "Dreams");
    EXPECT_EQ(radioText("songID"), "id-Dreams");
    EXPECT_EQ(radioText("id_artist"), "77");
    EXPECT_EQ(radioText("streamID"), "s9");
    EXPECT_EQ(radioText("songInfoClip/scrollingText/feat"), "feat Dreams");
    EXPECT_EQ(radioText("songInfoClip/scrollingText/prod"), "prod Dreams");
    EXPECT_EQ(radioText("songInfoClip/scrollingText/lab"), "lab Dreams");

    const auto reports = fake.http.sentTo("/putstat_radio.php");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].url, "http://network.test/putstat_radio.php");
    EXPECT_EQ(reports[0].fields,
              (Fields{{"requester", "the_nameAPP"}, {"song_name", "Dreams"}, {"streamID", "77"}}))
        << "streamID carries the artist id";

    // The address is the title, an underscore and the artist id: Dreams and 77 give Dreams_77.mp3.
    // The stream id s9 has no part in it.
    EXPECT_EQ(fake.sounds.loadedUrls(), std::vector<std::string>{"http://radio.test/songs/Dreams_77.mp3"});
    EXPECT_EQ(sound()->startBufferMs(), 5000);
    auto* list_ = dynamic_cast<stage::ListControl*>(stage().findByPath(kRadio + "/list"));
    ASSERT_NE(list_, nullptr);
    ASSERT_EQ(list_->items().size(), 2u);
    EXPECT_EQ(list_->items()[0].label, "1. Dreams - Nova Lark");
    EXPECT_EQ(list_->items()[1].label, "2. Night Drive - Guest Star");
    EXPECT_EQ(list_->selectedIndex(), 0);
    EXPECT_EQ(clipAt(kRadio + "/playBtn")->currentFrame(), 2) << "the pause look while playing";

    fake.clock.advance(1000);
    EXPECT_EQ(sound()->phase(), PlaybackPhase::Playing);
    EXPECT_GT(sound()->positionMs(), 0);
}

TEST_F(RadioPlayerTest, aFeedWithoutSongsOrNotXmlStartsNothing) {
    // The three bodies are sound XML without a song, XML that breaks off inside a song, and text
    // that is no XML at all.
    for (const std::string body : {"<radio><station>Quiet</station></radio>", "<radio><Song>", "not xml"}) {
        fake.http.forgetSent();
        fake.sounds.setDefaultFile({});
        openRadio();
        fake.http.respondTo("/reg_state_song_ART_APP.php", body);
        // Frame 1 means the player never moved on to "playing".
        EXPECT_EQ(radio().currentFrame(), 1) << body;
        EXPECT_EQ(fake.http.countSentTo("/putstat_radio.php"), 0u) << body;
        EXPECT_TRUE(fake.sounds.loadedUrls().empty()) << body;
        tap(kHub + "/back_rad");
        // openRadio() launches the app itself, so each body needs the previous app gone.
        app.reset();
    }
}

TEST_F(RadioPlayerTest, nextAndPreviousWrapAndEverySongIsReported) {
    struct Case {
        const char* name;
        std::vector<const char*> titles;
        std::vector<const char*> presses;
        std::vector<std::string> reported; // after the first song's own report
        std::string status;
    };
    // From A, three presses of Next reach B, C and then A again. With a single row both directions
    // wrap to that row, which must restart and be reported a second time.
    const std::vector<Case> cases = {
        {"next through the end wraps to the first",
         {"A", "B", "C"},
         {"nextBtn", "nextBtn", "nextBtn"},
         {"A", "B", "C", "A"},
         "1. A - Nova Lark"},
        {"previous on the first goes to the last",
         {"A", "B", "C"},
         {"previousBtn"},
         {"A", "C"},
         "3. C - Nova Lark"},
        {"one row: next restarts it", {"A"}, {"nextBtn"}, {"A", "A"}, "1. A - Nova Lark"},
        {"one row: previous restarts it", {"A"}, {"previousBtn"}, {"A", "A"}, "1. A - Nova Lark"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case launches afresh, and the sent requests are forgotten so that the reports of
        // earlier cases do not stand in front of its own.
        app.reset();
        fake.http.forgetSent();
        std::vector<FeedSong> list;
        for (const char* t : c.titles) {
            list.push_back({t});
        }
        playRadio(list);
        // Two seconds of play make a position carried over from the old song differ from a start
        // at 0.
        fake.clock.advance(2000);
        for (const char* press : c.presses) {
            // tapRadio() advances the clock after the tap, so each press completes its restart
            // before the next one comes.
            tapRadio(press);
        }
        // The list holds all reports since forgetSent(), so it begins with the A that playRadio()
        // started, followed by one title for each press.
        EXPECT_EQ(reportedTitles(), c.reported);
        EXPECT_EQ(radioText("status_txt"), c.status);
        EXPECT_EQ(radio().currentLabel(), "playing");
        // The 100 ms of passRestart() are the most the new song can have played.
        EXPECT_LE(sound()->positionMs(), 100) << "a new song starts from 0";
    }
}

TEST_F(RadioPlayerTest, twoQuickNextsPlayAndReportTheSongTheyReach) {
    playRadio(songs({"A", "B", "C"}));
    // The clock stands still between the two taps, so the second arrives before the first one's
    // restart is through. B is reported although the sound ends up on C.
    tap(kRadio + "/nextBtn");
    tap(kRadio + "/nextBtn");
    passRestart();
    EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(sound()->url(), "http://radio.test/songs/C_77.mp3");
    EXPECT_EQ(radioText("status_txt"), "3. C - Nova Lark");
}

TEST_F(RadioPlayerTest, theEndOfASongGoesOnAlsoAfterAPauseAndResume) {
    // 70 s of song at 100,000 ms per second arrive in 0.7 s, so the download does not hold up
    // playback later in the test.
    fake.sounds.setFile("http://radio.test/songs/A_77.mp3", file(70'000, 100'000));
    playRadio(songs({"A", "B"}));
    fake.clock.advance(65'000);
    const int pausedAt = sound()->positionMs();
    // The sound begins a moment after the clock does, hence 64,900 rather than 65,000, with some
    // tolerance. About 5 s of the song remain.
    EXPECT_NEAR(pausedAt, 64'900, 200);
    tap(kRadio + "/playBtn");
    EXPECT_EQ(clipAt(kRadio + "/playBtn")->currentFrame(), 1);
    // The pause lasts longer than the 5 s that remain, so a song that ran on while paused would
    // have ended here.
    fake.clock.advance(10'000);
    EXPECT_EQ(sound()->positionMs(), pausedAt);
    tap(kRadio + "/playBtn");
    EXPECT_EQ(clipAt(kRadio + "/playBtn")->currentFrame(), 2);
    fake.clock.advance(1000);
    EXPECT_EQ(sound()->positionMs(), pausedAt + 1000) << "resumes where it paused";
    // About 4 s remain after the second just played, so 5 s pass the end of A, and B follows
    // without a tap.
    fake.clock.advance(5000);
    passRestart();
    EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(sound()->url(), "http://radio.test/songs/B_77.mp3");
    EXPECT_EQ(radioText("status_txt"), "2. B - Nova Lark");
}

TEST_F(RadioPlayerTest, afterTheAppWideSwitchOnePressResumesWhereTheSoundStopped) {
    playRadio(songs({"A", "B"}));
    fake.clock.advance(3000);
    // The sound is paused here without a tap on playBtn, so the tap below is the first one the
    // button receives.
    fake.platform().sound.stopAllSound();
    ASSERT_EQ(sound()->phase(), PlaybackPhase::Paused);
    const int stoppedAt = sound()->positionMs();
    ASSERT_GT(stoppedAt, 1000);
    tap(kRadio + "/playBtn");
    EXPECT_EQ(clipAt(kRadio + "/playBtn")->currentFrame(), 2) << "the press plays rather than pauses";
    EXPECT_EQ(sound()->phase(), PlaybackPhase::Playing);
    fake.clock.advance(1000);
    EXPECT_EQ(sound()->positionMs(), stoppedAt + 1000);
}

TEST_F(RadioPlayerTest, previousCancelsASongStillArrivingAndNextDoesNot) {
    playRadio(songs({"A", "B", "C"}));
    fake.clock.advance(1000);
    // Whether Previous cancels depends on a download still under way, so that is asserted before
    // each press.
    ASSERT_TRUE(sound()->isDownloading());
    tapRadio("nextBtn");
    EXPECT_TRUE(fake.sounds.cancelledUrls().empty()) << "Next only stops the sound";
    fake.clock.advance(1000);
    ASSERT_TRUE(sound()->isDownloading());
    tapRadio("previousBtn");
    // Next had moved on to B, so B is the song cancelled; A, left by Next, is missing from the
    // list even now.
    EXPECT_EQ(fake.sounds.cancelledUrls(), std::vector<std::string>{"http://radio.test/songs/B_77.mp3"});

    // A song that has fully arrived is only stopped, and the row before takes its own artist id.
    app.reset();
    fake.http.forgetSent();
    // The ids 5 and 6 tell in both the address and the report whose artist id was used.
    std::vector<FeedSong> list = {{"A", "Nova Lark", "5"}, {"B", "Nova Lark", "6"}};
    playRadio(list);
    tapRadio("nextBtn");
    sound()->completeDownload();
    // The cancel from the first half may still be listed, as nothing here clears it, so the count
    // before the press is compared with the count after it.
    const std::size_t cancelled = fake.sounds.cancelledUrls().size();
    tapRadio("previousBtn");
    EXPECT_EQ(fake.sounds.cancelledUrls().size(), cancelled);
    EXPECT_EQ(sound()->url(), "http://radio.test/songs/A_5.mp3");
    EXPECT_EQ(fake.http.sentTo("/putstat_radio.php").back().field("streamID"), "5");
}

TEST_F(RadioPlayerTest, twoRowsWithOneTitleAndTwoArtistIdsFetchTwoFiles) {
    // Only the artist id can tell the two files apart, so a lookup by title alone would play the
    // first file for both rows.
    std::vector<FeedSong> list = {{"Dreams", "Nova Lark", "77"}, {"Dreams", "Other", "78"}};
    playRadio(list);
    auto* rows = dynamic_cast<stage::ListControl*>(stage().findByPath(kRadio + "/list"));
    ASSERT_EQ(rows->items().size(), 2u) << "two songs of one title stay two rows";
    // The fan taps the second row.
    const stage::Point origin = rows->globalPosition();
    // One and a half row heights down is the middle of the second row: with rows of 20 px, y = 30
    // lies between 20 and 40.
    stage().pointerDown({origin.x + 20, origin.y + rows->rowHeight() * 1.5});
    stage().pointerUp({origin.x + 20, origin.y + rows->rowHeight() * 1.5});
    passRestart();
    EXPECT_EQ(fake.sounds.loadedUrls(), (std::vector<std::string>{"http://radio.test/songs/Dreams_77.mp3",
                                                                  "http://radio.test/songs/Dreams_78.mp3"}));
    EXPECT_EQ(fake.http.sentTo("/putstat_radio.php").back().field("streamID"), "78");
    EXPECT_EQ(radioText("status_txt"), "2. Dreams - Other");

    // Choosing the row already selected does not restart it.
    fake.clock.advance(2000);
    // After 2 s of play a restart would show as a lower position, and as a third report.
    const int position = sound()->positionMs();
    stage().pointerDown({origin.x + 20, origin.y + rows->rowHeight() * 1.5});
    stage().pointerUp({origin.x + 20, origin.y + rows->rowHeight() * 1.5});
    passRestart();
    EXPECT_EQ(fake.http.countSentTo("/putstat_radio.php"), 2u);
    EXPECT_GE(sound()->positionMs(), position);
}

TEST_F(RadioPlayerTest, aScrubWhilePlayingRestartsAndReportsAndOneWhilePausedChangesNothing) {
    const std::string url = "http://radio.test/songs/Long_77.mp3";
    // The 600 ms over a whole second matter: the bar is 200 px long and counts whole seconds, so x
    // = 100 gives 100,000 ms, where the exact length would give 100,300.
    fake.sounds.setFile(url, file(200'600));
    playRadio(songs({"Long", "Short"}));
    // The whole song is in before the scrub, so its full length is known.
    sound()->completeDownload();
    fake.clock.advance(3000);

    scrubTo(100);
    passRestart();
    EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"Long", "Long"})) << "the same song again";
    EXPECT_EQ(sound()->url(), url);
    EXPECT_EQ(sound()->positionMs(), 100'000) << "S = 200 and x = 100 give 100 s";
    EXPECT_EQ(sound()->phase(), PlaybackPhase::Playing);
    EXPECT_FALSE(stage().findByPath(kRadio + "/trackScrubber/ghostKnob")->visible());

    tap(kRadio + "/playBtn");
    const int pausedAt = sound()->positionMs();
    // x = 40 would mean 40 s if the paused scrub were taken, far from the 100 s or so at which the
    // song is paused.
    scrubTo(40);
    passRestart();
    EXPECT_EQ(fake.http.countSentTo("/putstat_radio.php"), 2u) << "a scrub while paused reports nothing";
    EXPECT_EQ(sound()->positionMs(), pausedAt);
    EXPECT_EQ(sound()->phase(), PlaybackPhase::Paused);
    EXPECT_FALSE(stage().findByPath(kRadio + "/trackScrubber/ghostKnob")->visible());
    tap(kRadio + "/playBtn");
    fake.clock.advance(500);
    EXPECT_EQ(sound()->positionMs(), pausedAt + 500) << "play resumes where it paused, not at the knob";
}

TEST_F(RadioPlayerTest, theDisplayFollowsTheSoundEveryFrame) {
    const std::string url = "http://radio.test/songs/A_77.mp3";
    // 100 s of song at 200,000 ms per second arrive in half a second, so the loaded bar is full by
    // the time it is read.
    fake.sounds.setFile(url, file(100'000, 200'000));
    playRadio(songs({"A", "B"}));
    sound()->setPeaks(1.0, 0.5);
    fake.clock.advance(9'500);
    // The knob starts at 80: volume 0.8, so the peaks read 0.8 and 0.4.
    EXPECT_DOUBLE_EQ(sound()->volume(), 0.8);
    // The left meters show the 0.8 peak and the right ones the 0.4 peak; the second pair stands
    // one frame lower than the other two.
    const std::vector<std::pair<std::string, int>> meters = {{"eqBarLeft1", 6}, {"eqBarRight1", 3},
                                                             {"eqBarLeft2", 5}, {"eqBarRight2", 2},
                                                             {"eqBarLeft3", 6}, {"eqBarRight3", 3}};
    for (const auto& [meter, frame] : meters) {
        EXPECT_EQ(clipAt(kRadio + "/" + meter)->currentFrame(), frame) << meter;
    }
    // Pausing holds the position still, so the times and bars can be compared with exact numbers.
    tap(kRadio + "/playBtn");
    fake.clock.advance(100);
    ASSERT_EQ(sound()->positionMs(), 9'400);
    // 9,400 ms show as 9 whole seconds and 100,000 ms as 1:40, both with a leading space.
    EXPECT_EQ(radioText("displayTime"), " 0:09");
    EXPECT_EQ(radioText("displayFullTime"), " 1:40");
    auto bar = [this](const std::string& name) {
        return stage().findByPath(kRadio + "/trackScrubber/" + name);
    };
    EXPECT_EQ(bar("loadedProgressBar")->width(), 200);
    // 9 whole seconds of 100 on a bar of 200 px make 18; the unrounded 9.4 s would give 18.8.
    EXPECT_EQ(bar("positionBar")->width(), 18);
    EXPECT_EQ(bar("follower")->x(), 18);
    EXPECT_EQ(clipAt(kRadio + "/eqBarLeft1")->currentFrame(), 1) << "a paused sound shows no level";
    tap(kRadio + "/playBtn");

    // Dragging the volume knob to the origin silences the radio.
    auto* knob = stage().findByPath(kRadio + "/volumeSlider/knob");
    const stage::Point grab = knob->globalPosition();
    stage().pointerDown({grab.x + 4, grab.y + 2});
    // From 80 the knob is pulled 204 px to the left, far beyond its origin, so it has to be held
    // at 0.
    stage().pointerMove({grab.x - 200, grab.y + 2});
    stage().pointerUp({grab.x - 200, grab.y + 2});
    fake.clock.advance(100);
    EXPECT_DOUBLE_EQ(sound()->volume(), 0);
    EXPECT_EQ(stage().findByPath(kRadio + "/volumeSlider/volumeLightBar")->width(), 0);
}

TEST_F(RadioPlayerTest, aSongThatCannotBeFetchedLeavesZeroTimesAndTheControlsWorking) {
    fake.sounds.setFile("http://radio.test/songs/A_77.mp3", failingFile("HTTP 404"));
    playRadio(songs({"A", "B"}));
    fake.clock.advance(1000);
    EXPECT_EQ(sound()->phase(), PlaybackPhase::Failed);
    EXPECT_EQ(radioText("displayTime"), " 0:00");
    EXPECT_EQ(radioText("displayFullTime"), " 0:00");
    EXPECT_EQ(stage().findByPath(kRadio + "/trackScrubber/positionBar")->width(), 0);
    EXPECT_EQ(reportedTitles(), std::vector<std::string>{"A"}) << "its report went out all the same";
    // Only A's file is set to fail, so Next reaches a song that can load and shows that the
    // failure did not block the player.
    tapRadio("nextBtn");
    fake.clock.advance(1000);
    EXPECT_EQ(sound()->phase(), PlaybackPhase::Playing);
}

TEST_F(RadioPlayerTest, backToTheMenuStopsAllSound) {
    playRadio(songs({"A", "B"}));
    fake.clock.advance(2000);
    // Use this pointer only before the tap on back_rad, since the sound goes away with the radio's
    // frame.
    fake::FakeSound* playing = sound();
    ASSERT_EQ(playing->phase(), PlaybackPhase::Playing);
    tap(kHub + "/back_rad");
    EXPECT_EQ(fake.sound.stopCount(), 1);
    EXPECT_EQ(clipAt(kHub)->currentFrame(), 1);
    EXPECT_TRUE(fake.sounds.sounds().empty()) << "the radio went with its frame, and its sound with it";
    // The loop begins at this count, so it looks only at requests sent after the radio was left.
    // The menu may send others, but none to these three addresses.
    const std::size_t requests = fake.http.sent().size();
    fake.clock.advance(30'000);
    for (std::size_t i = requests; i < fake.http.sent().size(); ++i) {
        EXPECT_NE(fake.http.sent()[i].path(), "/putstat_radio.php");
        EXPECT_NE(fake.http.sent()[i].path(), "/radio_get.php") << "no covers asked for on the menu";
        EXPECT_NE(fake.http.sent()[i].path(), "/all_comms.php") << "no wall fetched on the menu";
    }
}

} // namespace

// The class is still visible here, because names in an unnamed namespace can be used in the rest
// of the same source file.
TEST_F(RadioPlayerTest, aSongWhoseHostDidNotAnswerPlaysByItselfOnceTheHostsAreBack) {
    const std::string address = "http://radio.test/songs/A_77.mp3";
    fake::FakeSoundFile down = failingFile("connection refused");
    // This marks a host that gave no answer, as opposed to an HTTP error. Such a song is loaded
    // again by itself when the hosts return, while the 503 in the next test is followed by a tap.
    down.unanswered = true;
    fake.sounds.setFile(address, down);
    playRadio(songs({"A", "B"}));
    fake.clock.advance(200);
    ASSERT_EQ(sound()->phase(), PlaybackPhase::Failed);
    EXPECT_EQ(textAt("AppRoot/ConnectionNotice/banner"), "Can't reach the server");

    // Still down at the first probe; up again before the second.
    fake.clock.advance(1000);
    // The first probe comes within a second and fails, and the next one follows within two seconds
    // more.
    ASSERT_TRUE(fake.http.failTo("/company_copyright.php"));
    // The file must be good before the second probe is answered, because that answer triggers the
    // new load at once.
    fake.sounds.setFile(address, file(60'000));
    EXPECT_EQ(fake.sounds.loadedUrls().size(), 1u) << "nothing is loaded again while the hosts are down";
    fake.clock.advance(2000);
    ASSERT_TRUE(fake.http.respondTo("/company_copyright.php", "ads_flash=ready"));

    // The clock has not moved since the probe was answered, so the answer itself has loaded the
    // song again.
    ASSERT_EQ(fake.sounds.loadedUrls().size(), 2u);
    EXPECT_EQ(fake.sounds.loadedUrls().back(), address);
    fake.clock.advance(1000);
    EXPECT_EQ(sound()->phase(), PlaybackPhase::Playing) << "no tap needed";
    // Loading again continues the start that was already reported, so no second report goes out.
    EXPECT_EQ(reportedTitles(), std::vector<std::string>{"A"}) << "the song is reported once";
    const std::string notice = clipAt("AppRoot/ConnectionNotice")->currentLabel();
    EXPECT_EQ(notice.find("unreachable"), std::string::npos) << notice;
}

TEST_F(RadioPlayerTest, playAfterAFailedSongAsksForItAgain) {
    const std::string address = "http://radio.test/songs/A_77.mp3";
    fake.sounds.setFile(address, failingFile("HTTP 503"));
    playRadio(songs({"A", "B"}));
    fake.clock.advance(200);
    ASSERT_EQ(sound()->phase(), PlaybackPhase::Failed);
    // The file is replaced before the tap, otherwise the second load would fail like the first.
    fake.sounds.setFile(address, file(60'000));
    tapRadio("playBtn"); // under the pause look, a tap asks again instead of pausing nothing
    fake.clock.advance(1000);
    // One load came from the feed and one from the tap.
    EXPECT_EQ(fake.sounds.loadedUrls().size(), 2u);
    EXPECT_EQ(sound()->phase(), PlaybackPhase::Playing);
}
