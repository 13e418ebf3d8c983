/*
 * Takes the album panel through its player, notes and photos views while a single track player
 * keeps the song going. Tests open the panel, answer its track feed, then tap buttons and advance
 * the fake clock so that frame stretches and song changes can finish. Requests are inspected and
 * answered by path. Across the views the sound must remain the same one, loaded once, while the
 * cover, the player's visibility and the notes change. One test also follows a track from a host
 * failure to its playing again.
 */
#include "AlbumFixture.h"

#include "content/AlbumPhotosScreen.h"
#include "platform/stage/ScrollView.h"

using platform::PlaybackPhase;

namespace {

const std::string kPanel = "AlbumPlayerPanel";
const std::string kPlayer = kPanel + "/AlbumTrackPlayer";
const std::string kCover =
    "http://apps.test/members/other77/app_orders/Night%20Drive/resize_Night%20Drive.jpg";

class AlbumPlayerPanelTest : public AlbumFixture {
protected:
    // Opens the panel, lets it reach the player view and answers the track feed.
    void openPlaying() {
        ASSERT_NE(start(kPanel), nullptr);
        // The panel needs time to run to its player view, and the track request must be out before
        // it can be answered. The second song in the feed names another folder on purpose, so a
        // later test can tell which folder is used.
        fake.clock.advance(500);
        ASSERT_EQ(panel().currentLabel(), "player");
        ASSERT_TRUE(fake.http.respondTo("/all_mem_songs_xml_2.php",
                                        songFeed({{"Dreams", "Nova Lark", "members/other77/album"},
                                                  {"Night Drive", "Guest Star", "members/other77/elsewhere"},
                                                  {"Low Tide", "Nova Lark", "members/other77/album"}})));
        fake.clock.advance(500);
        ASSERT_EQ(sound()->phase(), PlaybackPhase::Playing);
    }
    stage::Clip& panel() { return *clipAt(kPanel); }
    stage::Clip& player() { return *clipAt(kPlayer); }
    void tapView(const std::string& button) {
        tap(kPanel + "/" + button);
        fake.clock.advance(1000); // a stretch is nine frames at 24 a second
    }
    bool coverShown() {
        // A missing cover gives a null pointer and so false, the same as a hidden cover or a wrong
        // address; tests that need it gone look the path up themselves.
        auto* cover = dynamic_cast<stage::PictureHolder*>(at(kPanel + "/cover"));
        return cover && cover->visible() && cover->url() == kCover;
    }
    std::string linerNotes() { return textAt(kPanel + "/notes/content/LinerNotes/myContent"); }
};

TEST_F(AlbumPlayerPanelTest, ThePanelHandsTheIdentityOnAndThePlayerPlaysTheAlbumThroughFromTheFirstFolder) {
    openPlaying();
    EXPECT_EQ(shared->get(identity::keys::GlobalUsername_A), "Night Drive");
    EXPECT_EQ(shared->get(identity::keys::GlobalUsername2_A), "Nova Lark");
    EXPECT_EQ(shared->get(identity::keys::GlobalUsername3_A), "other77");
    const auto feeds = fake.http.sentTo("/all_mem_songs_xml_2.php");
    ASSERT_EQ(feeds.size(), 1u);
    // rfind with position 0 tests the beginning alone, so whatever follows the last '*' is left
    // open.
    EXPECT_EQ(feeds[0].url.rfind("http://apps.test/all_mem_songs_xml_2.php?id=other77*Night%20Drive*", 0),
              0u);
    EXPECT_EQ(textAt(kPlayer + "/status_txt"), "1. Dreams - Nova Lark");
    EXPECT_EQ(textAt(kPlayer + "/thepath"), "members/other77/album");
    EXPECT_EQ(fake.http.countSentTo("/songplays.php"), 0u) << "the track player reports nothing";

    tap(kPlayer + "/nextBtn");
    passRestart();
    EXPECT_EQ(sound()->url(), "http://apps.test/members/other77/album/Night%20Drive.mp3")
        << "every track from the first song's folder";
    EXPECT_EQ(textAt(kPlayer + "/status_txt"), "2. Night Drive - Guest Star");
    tap(kPlayer + "/nextBtn");
    passRestart();
    tap(kPlayer + "/nextBtn");
    passRestart();
    EXPECT_EQ(textAt(kPlayer + "/status_txt"), "1. Dreams - Nova Lark") << "Next wraps to the first";
    tap(kPlayer + "/previousBtn");
    passRestart();
    EXPECT_EQ(textAt(kPlayer + "/status_txt"), "3. Low Tide - Nova Lark") << "Previous wraps to the last";

    // A track played to its end goes on to the next.
    sound()->completeDownload();
    // Track 3 is playing with its download complete, so this stretch carries it past its end, and
    // the next track wraps round to track 1.
    fake.clock.advance(200'000);
    passRestart();
    EXPECT_EQ(sound()->url(), "http://apps.test/members/other77/album/Dreams.mp3");
    EXPECT_EQ(sound()->phase(), PlaybackPhase::Playing);
}

TEST_F(AlbumPlayerPanelTest, ATrackWhoseHostDidNotAnswerPlaysByItselfOnceTheHostsAreBack) {
    const std::string address = "http://apps.test/members/other77/album/Night%20Drive.mp3";
    fake::FakeSoundFile down;
    down.failure = "connection refused";
    down.unanswered = true;
    // The failure is set before the panel opens, so the first try at track 2 meets it, while track
    // 1 is untouched and openPlaying() still succeeds.
    fake.sounds.setFile(address, down);
    openPlaying();
    tap(kPlayer + "/nextBtn");
    passRestart();
    fake.clock.advance(200);
    ASSERT_EQ(sound()->url(), address);
    ASSERT_EQ(sound()->phase(), PlaybackPhase::Failed);

    // The file is made good before the hosts are reported back, so the retry finds it.
    fake.sounds.setFile(address, file(60'000));
    fake.clock.advance(1000);
    // This is the probe request the fixture registered with watchReachability; its answer is what
    // tells the client that the hosts are back. No button is tapped from here on.
    ASSERT_TRUE(fake.http.respondTo("/company_copyright.php", "ads_flash=ready"));
    fake.clock.advance(1000);
    EXPECT_EQ(sound()->url(), address);
    EXPECT_EQ(sound()->phase(), PlaybackPhase::Playing);
    EXPECT_EQ(textAt(kPlayer + "/status_txt"), "2. Night Drive - Guest Star");
}

TEST_F(AlbumPlayerPanelTest, NotesPlayerNotesAsksForTheNotesTwiceAndTheSongPlaysOnUnbrokenAcrossTheViews) {
    openPlaying();
    EXPECT_TRUE(coverShown());
    // Kept to compare with the sound at the end: the same pointer means no view change made a new
    // one.
    fake::FakeSound* song = sound();

    tap(kPanel + "/bio");
    EXPECT_EQ(at(kPanel + "/cover"), nullptr);
    // At 24 frames a second, 170 ms is about four of the stretch's nine frames, so the sheet is
    // caught partly grown, between 0 and 384.
    fake.clock.advance(170);
    auto* sheet = at(kPanel + "/sheet");
    ASSERT_NE(sheet, nullptr);
    EXPECT_GT(sheet->height(), 0) << "the sheet grows over the player in steps";
    EXPECT_LT(sheet->height(), 384);
    fake.clock.advance(1000);
    ASSERT_EQ(panel().currentLabel(), "notes");
    EXPECT_TRUE(coverShown());
    EXPECT_FALSE(player().visible());
    const auto requests = fake.http.sentTo("/app_liner_notes_parse.php");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url, "http://apps.test/app_liner_notes_parse.php");
    EXPECT_EQ(requests[0].fields,
              (Fields{{"requester", "notes"}, {"memid", "other77"}, {"albname", "Night Drive"}}));
    ASSERT_TRUE(fake.http.respondTo("/app_liner_notes_parse.php",
                                    "ads_flash=ready&notesby=Recorded%20in%20one%20night."));
    EXPECT_EQ(linerNotes(), "Recorded in one night.");

    tapView("player");
    ASSERT_EQ(panel().currentLabel(), "player");
    EXPECT_TRUE(player().visible());
    EXPECT_TRUE(coverShown());
    tapView("bio");
    ASSERT_EQ(panel().currentLabel(), "notes");
    // Coming back to the notes sends a second request although the text is already there.
    EXPECT_EQ(fake.http.countSentTo("/app_liner_notes_parse.php"), 2u);
    EXPECT_EQ(linerNotes(), "Recorded in one night.") << "shown again while the request is out";
    ASSERT_TRUE(fake.http.respondTo("/app_liner_notes_parse.php", "ads_flash=no"));
    // A reply that is not ready must leave the earlier text standing instead of clearing it.
    EXPECT_EQ(linerNotes(), "Recorded in one night.");

    EXPECT_EQ(sound(), song) << "one player across the views";
    EXPECT_EQ(fake.sounds.loadedUrls().size(), 1u);
    EXPECT_EQ(song->phase(), PlaybackPhase::Playing);
    // Since the panel opened, 170 + 1000 + 1000 + 1000 = 3170 ms have passed. A song restarted on
    // the way back to the player would stand at about 2000.
    EXPECT_GT(song->positionMs(), 2500);
}

TEST_F(AlbumPlayerPanelTest, ThePhotosViewShowsTheStripWithoutTheCoverWhileTheSongPlaysOn) {
    openPlaying();
    tap(kPanel + "/photo");
    // The photos label is reached within the tap itself, so no clock advance is needed, unlike the
    // stretch to the notes.
    ASSERT_EQ(panel().currentLabel(), "photos");
    EXPECT_EQ(at(kPanel + "/cover"), nullptr);
    EXPECT_FALSE(player().visible());
    const auto feeds = fake.http.sentTo("/album_pics_parse.php");
    ASSERT_EQ(feeds.size(), 1u);
    EXPECT_EQ(feeds[0].url.rfind("http://apps.test/album_pics_parse.php?id=other77*Night%20Drive*", 0), 0u);
    ASSERT_TRUE(fake.http.respondTo("/album_pics_parse.php",
                                    "<pics><Song><showImage>p/1.jpg</showImage></Song>"
                                    "<Song><showImage>p/2.jpg</showImage></Song></pics>"));
    auto* photos = dynamic_cast<content::AlbumPhotosScreen*>(at(kPanel + "/AlbumPhotosScreen"));
    ASSERT_NE(photos, nullptr);
    ASSERT_NE(photos->strip(), nullptr);
    EXPECT_EQ(photos->strip()->photos().size(), 2u);
    // Holder 1 is the second photo, one step of 290 below the 5.1 offset.
    EXPECT_DOUBLE_EQ(photos->strip()->holderPlace(1).y, 5.1 + 290);
    const stage::Rect window = photos->strip()->geometry().window;
    const stage::Point origin = photos->globalPosition();
    // The window is measured from the photos screen, so the screen's global position is added
    // before comparing with the stage's edges.
    EXPECT_GE(origin.x + window.x, 0);
    EXPECT_LE(origin.x + window.x + window.width, 480) << "the strip stays inside the design area";
    EXPECT_EQ(sound()->phase(), PlaybackPhase::Playing);

    tapView("bio");
    EXPECT_EQ(panel().currentLabel(), "notes") << "from the photos to the notes through frames 20 to 29";
    EXPECT_EQ(fake.http.countSentTo("/app_liner_notes_parse.php"), 1u);
    tap(kPanel + "/photo");
    tapView("player");
    EXPECT_EQ(panel().currentLabel(), "player");
    EXPECT_TRUE(coverShown());
    // One load after player, photos, notes, photos and player again: no view reloads the song.
    EXPECT_EQ(fake.sounds.loadedUrls().size(), 1u);
}

} // namespace
