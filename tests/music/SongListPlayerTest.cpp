/*
 * Drives the song list player as a listener would, through taps and pointer moves on a stage, with
 * sound, HTTP and clock replaced by fakes. A test opens the player, answers its feed request,
 * chooses a row and moves the clock on; it then reads the clips, the sound and the requests sent.
 * The feed has to be answered before a row can be chosen.
 */
#include "AlbumFixture.h"

#include "music/SongListPlayer.h"

#include <cmath>

using platform::PlaybackPhase;

namespace {

const std::string kPlayer = "SongListPlayer";

class SongListPlayerTest : public AlbumFixture {
protected:
    // Starting the player sends the feed request that respondTo() then answers, so the order is
    // fixed. A failed ASSERT leaves only this helper, and the test body goes on.
    void openWith(const std::vector<FeedSong>& songs) {
        ASSERT_NE(start(kPlayer), nullptr);
        ASSERT_TRUE(fake.http.respondTo("/all_mem_songs_xml.php", songFeed(songs)));
    }
    // Each song has its own folder, so the address of a loaded file tells which row was played.
    void openWithThree() {
        openWith({{"Dreams", "Nova Lark", "members/other77/a", "Written on a night train."},
                  {"Night Drive", "Nova Lark", "members/other77/b", "The title song."},
                  {"Low Tide", "Guest Star", "members/other77/c", ""}});
    }
    // Rows count from 0, so choose(1) plays Night Drive.
    void choose(int k) {
        tapRow(kPlayer + "/list", k);
        passRestart();
    }
    stage::Clip& player() { return *clipAt(kPlayer); }
    std::string text(const std::string& name) { return textAt(kPlayer + "/" + name); }
};

TEST_F(SongListPlayerTest, TheFeedListsTheSongsAndATappedSongPlaysWithItsNotesTitleAndLikes) {
    // The file's tag differs from the feed's title, so the title shown tells which of the two was
    // used.
    fake::FakeSoundFile tagged = file(180'000);
    tagged.tags.title = "Night Drive (tag)";
    fake.sounds.setDefaultFile(tagged);
    openWithThree();
    const auto feeds = fake.http.sentTo("/all_mem_songs_xml.php");
    ASSERT_EQ(feeds.size(), 1u);
    // The fake clock has not moved since the request went out, so its present time is the one in
    // the address. The album has the same name as the second song.
    EXPECT_EQ(feeds[0].url, "http://apps.test/all_mem_songs_xml.php?id=other77*Night%20Drive*" +
                                std::to_string(fake.clock.nowMs()));
    EXPECT_EQ(text("art_alb"), "Night Drive");
    EXPECT_EQ(text("art_id"), "other77");
    EXPECT_TRUE(fake.sounds.loadedUrls().empty()) << "nothing plays before a tap";
    EXPECT_EQ(player().currentLabel(), "open");

    choose(1);
    EXPECT_EQ(player().currentLabel(), "playing");
    EXPECT_EQ(shared->get(identity::keys::Global_SONG), "Night Drive");
    EXPECT_EQ(fake.sounds.loadedUrls(),
              std::vector<std::string>{"http://apps.test/members/other77/b/Night%20Drive.mp3"});
    EXPECT_EQ(sound()->startBufferMs(), 5000);
    EXPECT_EQ(text("bio_txt"), "The title song.");
    const auto reports = fake.http.sentTo("/songplays.php");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].fields,
              (Fields{{"requester", "songplay"}, {"memid", "other77"}, {"song", "Night Drive"}}));
    // The like count shown comes from the likss value of this reply to the play report.
    ASSERT_TRUE(fake.http.respondTo("/songplays.php", "notes=ready&likss=12"));
    EXPECT_EQ(text("liks"), "12");
    EXPECT_EQ(clipAt(kPlayer + "/playBtn")->currentLabel(), "list_pause") << "the pause look";

    fake.clock.advance(100);
    EXPECT_EQ(text("songInfoClip/scrollingText/songInfo_txt"), "Night Drive")
        << "the feed title, not the tag";
    fake.clock.advance(2000);
    EXPECT_EQ(sound()->phase(), PlaybackPhase::Playing);
    EXPECT_EQ(sound()->volume(), 1);
    EXPECT_NE(text("displayTime"), " 0:00");
}

TEST_F(SongListPlayerTest, ChoosingTheSelectedRowDoesNotRestartItAndAnotherRowStopsTheFirst) {
    openWithThree();
    choose(0);
    fake.clock.advance(3000);
    fake::FakeSound* first = sound();
    const int position = first->positionMs();
    choose(0);
    // The same object, a position that has not gone back and still one report together show that
    // the second tap left the running song alone.
    EXPECT_EQ(sound(), first);
    EXPECT_GE(first->positionMs(), position);
    EXPECT_EQ(fake.http.countSentTo("/songplays.php"), 1u);

    choose(2);
    fake.clock.advance(500);
    EXPECT_NE(first->phase(), PlaybackPhase::Playing);
    EXPECT_EQ(sound()->url(), "http://apps.test/members/other77/c/Low%20Tide.mp3");
    EXPECT_EQ(sound()->phase(), PlaybackPhase::Playing);
    EXPECT_EQ(fake.http.countSentTo("/songplays.php"), 2u);
}

TEST_F(SongListPlayerTest, AfterAPauseOrAScrubTheNextSongChosenStartsAtZero) {
    // The extra 600 ms does not count: scrubbing works on whole seconds, so the middle of the bar
    // is 100,000 ms and not 100,300.
    fake.sounds.setDefaultFile(file(200'600));
    for (const bool scrub : {false, true}) {
        SCOPED_TRACE(scrub ? "scrub" : "pause");
        openWithThree();
        choose(0);
        // Scrubbing scales the loaded length, so the whole file must have arrived for the expected
        // position to hold.
        sound()->completeDownload();
        fake.clock.advance(65'000);
        if (scrub) {
            auto* bar = at(kPlayer + "/trackScrubber");
            // Pointer positions are in stage coordinates, so the bar's own origin is added to the
            // offset along it.
            const stage::Point origin = bar->globalPosition();
            stage().pointerDown({origin.x + 100, origin.y + 5});
            stage().pointerUp({origin.x + 100, origin.y + 5});
            passRestart();
            EXPECT_EQ(sound()->positionMs(), 100'000) << "S = 200 and x = 100 give 100 s";
            EXPECT_EQ(fake.http.countSentTo("/songplays.php"), 2u) << "a scrub reports the song again";
        } else {
            tap(kPlayer + "/playBtn");
            EXPECT_EQ(clipAt(kPlayer + "/playBtn")->currentLabel(), "play");
        }
        choose(1);
        EXPECT_EQ(sound()->url(), "http://apps.test/members/other77/b/Night%20Drive.mp3");
        EXPECT_EQ(sound()->positionMs(), 0);
        // The next round opens the player again; clearing the log keeps its count of 2 to its own
        // choice and scrub.
        fake.http.forgetSent();
    }
}

TEST_F(SongListPlayerTest, TheBalanceKnobSetsThePanAndTheSpeakersAndBarsFollowThePeaks) {
    fake::FakeSoundFile loud = file(60'000);
    loud.peakLeft = 0.5;
    loud.peakRight = 1.0;
    fake.sounds.setDefaultFile(loud);
    openWithThree();
    choose(0);
    fake.clock.advance(500);
    EXPECT_DOUBLE_EQ(sound()->pan(), 0) << "the knob starts at the centre";

    auto* knob = at(kPlayer + "/panSlider/knob");
    const stage::Point track = at(kPlayer + "/panSlider")->globalPosition();
    stage().pointerDown({track.x + 100, track.y + 2});
    // The track is 200 long with its centre at 100, so dragging the knob to 150 gives (150 - 100)
    // / 100 = 0.5.
    stage().pointerMove({track.x + 150, track.y + 2});
    stage().pointerUp({track.x + 150, track.y + 2});
    fake.clock.advance(100);
    EXPECT_DOUBLE_EQ(knob->x(), 150);
    EXPECT_DOUBLE_EQ(sound()->pan(), 0.5);
    EXPECT_DOUBLE_EQ(music::BalanceSlider::panAt(0), -1);
    EXPECT_DOUBLE_EQ(music::BalanceSlider::panAt(200), 1);

    // The fake's peaks follow the pan: read what the player was given on the last frame.
    const double left = sound()->peakLeft();
    const double right = sound()->peakRight();
    // A speaker grows from its rest size of 60 by 8 times the peak, and a mask is 27 times the
    // peak wide. A peak of 0.5 would give 64 and, with 13.5 rounded up, 14.
    EXPECT_DOUBLE_EQ(at(kPlayer + "/spkr1")->width(), 60 + std::round(8 * left));
    EXPECT_DOUBLE_EQ(at(kPlayer + "/spkr2")->height(), 60 + std::round(8 * right));
    EXPECT_DOUBLE_EQ(at(kPlayer + "/maskEQ1")->width(), std::round(27 * left));
    EXPECT_DOUBLE_EQ(at(kPlayer + "/maskEQ2")->width(), std::round(27 * right));
}

TEST_F(SongListPlayerTest, BackSilencesTheSongAndAtItsEndNothingMorePlays) {
    fake.sounds.setDefaultFile(file(4'000));
    openWithThree();
    choose(0);
    sound()->completeDownload();
    // Runs a second past the end of the 4 s file, so that a following song would have had time to
    // load.
    fake.clock.advance(5'000);
    EXPECT_EQ(fake.sounds.loadedUrls().size(), 1u) << "no next song";
    EXPECT_EQ(clipAt(kPlayer + "/playBtn")->currentLabel(), "list_pause")
        << "the pause look stays until pressed";

    choose(1);
    fake.clock.advance(1'000);
    ASSERT_EQ(sound()->phase(), PlaybackPhase::Playing);
    tap(kPlayer + "/back_btn");
    EXPECT_EQ(player().currentLabel(), "list");
    for (fake::FakeSound* s : fake.sounds.sounds()) {
        EXPECT_NE(s->phase(), PlaybackPhase::Playing) << s->url();
    }
    EXPECT_EQ(fake.sound.stopCount(), 1);
    // The song just stopped can be chosen again from the list, and starts from 0.
    choose(1);
    EXPECT_EQ(player().currentLabel(), "playing");
    EXPECT_EQ(sound()->url(), "http://apps.test/members/other77/b/Night%20Drive.mp3");
    EXPECT_EQ(sound()->positionMs(), 0);
    EXPECT_EQ(fake.http.countSentTo("/songplays.php"), 3u);
}

} // namespace
