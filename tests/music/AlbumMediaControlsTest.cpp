/*
 * Drives the album app's track player and song list from the desktop's side and checks what the
 * media controls are told in return. A test starts a clip, gives its stage a MediaSession, answers
 * the song feed and lets the fake clock run. Commands go in through desktop(), and shown() is read
 * after settle() has given the session time to look at the player.
 */
#include "AlbumFixture.h"

#include "platform/MediaSession.h"

namespace {

using platform::MediaStatus;
using platform::PlaybackPhase;

const std::string kPanel = "AlbumPlayerPanel";
const std::string kTrackPlayer = kPanel + "/AlbumTrackPlayer";
const std::string kSongList = "SongListPlayer";

// The album app's players as the desktop's media controls see and drive them, with the media session the
// artist app gives the stage.
class AlbumMediaControlsTest : public AlbumFixture {
protected:
    void startWithSession(const std::string& className) {
        ASSERT_NE(start(className), nullptr);
        // start() builds a new stage, so the session has to be provided after it, and again on
        // every start.
        theStage->provide(
            std::make_shared<platform::MediaSession>(fake.clock, fake.mediaControls, "/test/track"));
    }
    void openTrackPlayer() {
        startWithSession(kPanel);
        fake.clock.advance(500);
        ASSERT_TRUE(fake.http.respondTo("/all_mem_songs_xml_2.php",
                                        songFeed({{"Dreams", "Nova Lark", "members/other77/album"},
                                                  {"Low Tide", "Guest Star", "members/other77/album"}})));
        settle();
    }
    // Two intervals leave room for a full look wherever in its interval the session happens to be.
    void settle() { fake.clock.advance(platform::MediaSession::kLookIntervalMs * 2); }
    platform::MediaState shown() { return fake.mediaControls.shown(); }
    const platform::MediaCommands& desktop() { return fake.mediaControls.desktop(); }
    stage::DisplayObject& knob() { return *at(kTrackPlayer + "/volumeSlider/knob"); }
};

TEST_F(AlbumMediaControlsTest, theTrackPlayerShowsTheAlbumStepsThroughItAndItsKnobIsKept) {
    openTrackPlayer();
    EXPECT_EQ(shown().status, MediaStatus::Playing);
    EXPECT_EQ(shown().track.title, "Dreams");
    EXPECT_EQ(shown().track.artist, "Nova Lark");
    EXPECT_EQ(shown().track.album, "Night Drive");
    EXPECT_EQ(shown().track.artUrl,
              "http://apps.test/members/other77/app_orders/Night%20Drive/resize_Night%20Drive.jpg")
        << "the cover the panel shows";
    EXPECT_TRUE(shown().canGoNext && shown().canGoPrevious);

    desktop().next();
    settle();
    EXPECT_EQ(shown().track.title, "Low Tide");
    EXPECT_EQ(sound()->url(), "http://apps.test/members/other77/album/Low%20Tide.mp3");
    EXPECT_EQ(fake.http.countSentTo("/songplays.php"), 0u)
        << "the track player reports nothing, from anywhere";

    // The knob's x follows the volume times 100, so 0.3 puts it at 30.
    EXPECT_DOUBLE_EQ(knob().x(), 80);
    desktop().setVolume(0.3);
    EXPECT_DOUBLE_EQ(sound()->volume(), 0.3);
    // This builds a new stage on the same fake platform, so a knob at 30 has to come from what the
    // first player saved there.
    openTrackPlayer();
    EXPECT_DOUBLE_EQ(knob().x(), 30) << "the album player's own knob, kept apart from the radio's";
    EXPECT_FALSE(fake.plainStore.read("volume/radio").has_value());
}

TEST_F(AlbumMediaControlsTest, theSongListOffersNoNextAndItsListShowsStopped) {
    startWithSession(kSongList);
    ASSERT_TRUE(fake.http.respondTo("/all_mem_songs_xml.php",
                                    songFeed({{"Dreams", "Nova Lark", "members/other77/a"},
                                              {"Night Drive", "Nova Lark", "members/other77/b"}})));
    // Rows count from 0, so this picks "Night Drive".
    tapRow(kSongList + "/list", 1);
    passRestart();
    settle();
    EXPECT_EQ(shown().status, MediaStatus::Playing);
    EXPECT_EQ(shown().track.title, "Night Drive");
    EXPECT_FALSE(shown().canGoNext || shown().canGoPrevious);
    const std::string url = sound()->url();
    desktop().next();
    settle();
    EXPECT_EQ(sound()->url(), url) << "a Next the player lacks does nothing";
    const double volume = sound()->volume();
    desktop().setVolume(0.1);
    EXPECT_DOUBLE_EQ(sound()->volume(), volume) << "no knob to turn";

    desktop().pause();
    settle();
    // Seeing Paused first shows that the Stopped below comes from leaving the list, not from the
    // pause.
    EXPECT_EQ(shown().status, MediaStatus::Paused);
    tap(kSongList + "/back_btn");
    settle();
    EXPECT_EQ(shown().status, MediaStatus::Stopped);
    // Leaving also clears the track and withdraws Play, so the desktop has no song left to resume.
    EXPECT_EQ(shown().track, platform::MediaTrack{});
    EXPECT_FALSE(shown().canPlay);
}

} // namespace
