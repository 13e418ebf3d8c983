/*
 * Pins down the music code that turns input straight into values, with no player, clock or network
 * involved. Feed XML goes through parse(), which gives either no feed or one whose songs are read
 * through separate row views for the different lists. Addresses and player arithmetic are checked
 * as tables of input and exact result. The last test covers ownership: a feed must stay readable
 * after the one it was copied or moved from is gone.
 */
#include "music/SongFeed.h"
#include "music/MediaAddresses.h"
#include "music/MusicFeeds.h"
#include "music/PlayerMath.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// Each base has its own host name, so an address built on the wrong one shows at once. The values
// fill the struct by position, so their order matters.
const net::HostBaseUrls kHosts = {"http://apps.test", "http://company.test", "http://network.test",
                                  "http://ads.test", "http://radio.test"};
// Passed in as an argument, so the expected addresses can hold its exact digits.
constexpr std::int64_t kNow = 1'766'000'123'456;

TEST(SongFeedTest, songsAreFoundAtAnyDepthInDocumentOrderAndNumbered) {
    // Song elements sit one, two and three levels below the root. The Songs element checks that
    // names match whole: its title would otherwise make a fourth row.
    const auto feed = music::SongFeed::parse(R"(<root>
        <Song><songTitle>  Night Drive </songTitle><songArtist>The Artist</songArtist>
              <songArtistID>7</songArtistID></Song>
        <other><Song attr="ignored"><songTitle>Second</songTitle></Song><note>skip</note></other>
        <deep><deeper><Song><songArtist>Only Artist</songArtist><songStremID>s3</songStremID></Song></deeper></deep>
        <Songs><songTitle>not a song</songTitle></Songs>
    </root>)");
    ASSERT_TRUE(feed);
    const auto rows = feed->radioRows();
    ASSERT_EQ(rows.size(), 3u);
    // The separator stays when a side is missing, so the second label ends in a space and the
    // third has two spaces before its dash.
    const std::vector<std::string> labels = {"1. Night Drive - The Artist", "2. Second - ",
                                             "3.  - Only Artist"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].label, labels[i]);
        EXPECT_EQ(rows[i].songNum, i + 1);
    }
    EXPECT_EQ(rows[0].songString, "Night Drive") << "values are trimmed";
    EXPECT_EQ(rows[0].SID, "7");
    EXPECT_EQ(rows[1].SID, "") << "a missing child is empty";
    EXPECT_EQ(rows[2].STRID, "s3");
    // First-song values: for each name, the first song that has it.
    EXPECT_EQ(feed->firstValue("songStremID"), "s3");
    EXPECT_EQ(feed->firstValue("songTitle"), "Night Drive");

    const auto bothTitles = music::SongFeed::parse("<a><Song><songTitle>X</songTitle></Song>"
                                                   "<Song><songTitle>X</songTitle></Song></a>");
    EXPECT_EQ(bothTitles->albumTrackRows().size(), 2u) << "nothing is merged";
    // An unclosed Song gives no feed at all, while a well-formed document without songs gives a
    // feed that is empty.
    EXPECT_FALSE(music::SongFeed::parse("<a><Song></a>"));
    EXPECT_TRUE(music::SongFeed::parse("<a/>")->empty());
}

TEST(SongFeedTest, eachListTakesItsOwnFields) {
    const auto feed = music::SongFeed::parse(
        "<x><Song><songTitle>T</songTitle><songArtist>A</songArtist><songAlbum>Al</songAlbum>"
        "<songBio>notes</songBio><songPath>members/7/songs</songPath><showID>101</"
        "showID><showName>&lt;b&gt;N</showName>"
        "<showImage>img/p.jpg</showImage><showPrice>9</showPrice><artOtherID>7</artOtherID><appNamFan>Moons</"
        "appNamFan>"
        "<dateFan>d</dateFan><mFanID>m</mFanID></Song></x>");
    ASSERT_TRUE(feed);
    // Plain auto copies the row, so it does not depend on how long the returned list lives.
    const auto track = feed->albumTrackRows().at(0);
    EXPECT_EQ(track.Artist, "A");
    EXPECT_EQ(track.Album, "Al");
    EXPECT_EQ(track.Path, "") << "the track player keeps only the first song's folder";
    const auto song = feed->albumSongListRows().at(0);
    EXPECT_EQ(song.Bio, "notes");
    EXPECT_EQ(song.Path, "members/7/songs");
    const auto product = feed->catalogueItems().at(0);
    EXPECT_EQ(product.showID, "101");
    EXPECT_EQ(product.showName, "<b>N");
    EXPECT_EQ(product.showImage, "img/p.jpg");
    const auto album = feed->albumChoiceItems().at(0);
    EXPECT_EQ(album.artOtherID, "7");
    EXPECT_EQ(album.appNamFan, "Moons");
}

TEST(SongFeedTest, feedAddressesCarryTheirQueryValues) {
    // The star between the parts of an id goes out as it is, while a space inside a part becomes
    // %20. Where a time is sent it comes last; the radio feed carries none.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {music::feeds::radioSongs(kHosts, "Nova Lark"),
         "http://radio.test/reg_state_song_ART_APP.php?id=Nova%20Lark"},
        {music::feeds::albumTracks(kHosts, "demo01", "Paper Moons", kNow),
         "http://apps.test/all_mem_songs_xml_2.php?id=demo01*Paper%20Moons*1766000123456"},
        {music::feeds::albumSongList(kHosts, "demo01", "Paper Moons", kNow),
         "http://apps.test/all_mem_songs_xml.php?id=demo01*Paper%20Moons*1766000123456"},
        {music::feeds::musicCatalogue(kHosts, "77", kNow),
         "http://apps.test/music_xml_parse.php?id=77*1766000123456"},
        {music::feeds::albumChoice(kHosts, kNow),
         "http://network.test/music_list_parse.php?id=1766000123456"},
    };
    for (const auto& [url, expected] : cases) {
        EXPECT_EQ(url, expected);
    }
}

TEST(SongFeedTest, mediaAddressesPutFeedValuesInPlace) {
    EXPECT_EQ(music::media::radioSong(kHosts, "Dreams", "77"), "http://radio.test/songs/Dreams_77.mp3");
    EXPECT_EQ(music::media::radioSong(kHosts, "Night Drive", "7"),
              "http://radio.test/songs/Night%20Drive_7.mp3");
    // The folder's slashes must survive as path separators: escaping them would turn the nested
    // folders into a single segment.
    EXPECT_EQ(music::media::albumTrack(kHosts, "members/7/app_orders/Moons/songs", "One"),
              "http://apps.test/members/7/app_orders/Moons/songs/One.mp3");
    EXPECT_EQ(music::media::radioCover(kHosts, "cover_2.jpg"), "http://radio.test/songs/cover_2.jpg");
    EXPECT_EQ(music::media::cataloguePicture(kHosts, "img/p.jpg"), "http://apps.test/img/p.jpg");
    EXPECT_EQ(music::media::albumChoicePicture(kHosts, "7", "Moons"),
              "http://apps.test/members/7/app_orders/Moons/resize2_Moons.jpg");
    EXPECT_EQ(music::media::albumCover(kHosts, "7", "Moons"),
              "http://apps.test/members/7/app_orders/Moons/resize_Moons.jpg");
}

TEST(PlayerMathTest, timesReadOneSpaceMinutesAndTwoDigitSeconds) {
    // Milliseconds are cut to whole seconds, not rounded: 9,500 gives 9. Then 187 s is 3 minutes
    // and 7 seconds. A negative time reads as zero, and the leading space stays even with
    // two-digit minutes.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, " 0:00"}, {9'500, " 0:09"}, {187'000, " 3:07"}, {600'000, " 10:00"}, {-5, " 0:00"},
    };
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(music::player_math::playTime(ms), text) << ms;
    }
}

TEST(PlayerMathTest, scrubAndBarsFollowTheirArithmetic) {
    struct Scrub {
        double x;
        int loadedMs;
        double barLength;
        std::int32_t startMs;
    };
    // The loaded time is cut to whole seconds before scaling: 200,600 ms counts as 200 s, and 100
    // of 200 along the bar gives 100,000 ms. In the same way 999 ms counts as 0 s. A bar of length
    // 0 gives 0 instead of dividing by zero.
    const std::vector<Scrub> scrubs = {
        {100, 200'600, 200, 100'000}, {200, 200'999, 200, 200'000}, {0, 200'000, 200, 0},
        {50.5, 10'000, 200, 2'525},   {100, 999, 200, 0},           {100, 200'600, 400, 50'000},
        {400, 16'000, 400, 16'000},   {10, 10'000, 0, 0},
    };
    for (const auto& s : scrubs) {
        EXPECT_EQ(music::player_math::scrubStartMs(s.x, s.loadedMs, s.barLength), s.startMs)
            << s.x << " " << s.loadedMs << " on " << s.barLength;
    }
    // 95 % of the bytes: E = 95 000 / 0.95 = 100 000 ms.
    auto bars = music::player_math::barWidths(9'000, 95'000, 95, 100, 200);
    // 9,000 of 100,000 ms is 9 %, so 18 of 200; the loaded part is 95 %, so 190. On a bar of 300
    // the same shares give 27 and 285.
    EXPECT_EQ(bars.position, 18);
    EXPECT_EQ(bars.loaded, 190);
    bars = music::player_math::barWidths(9'000, 95'000, 95, 100, 300);
    EXPECT_EQ(bars.position, 27) << "a longer bar in the layout draws in hundredths of its own length";
    EXPECT_EQ(bars.loaded, 285);
    bars = music::player_math::barWidths(1'000, 0, 0, 0, 200);
    EXPECT_EQ(bars.position, 0) << "nothing received: no ratio";
    EXPECT_EQ(bars.loaded, 0);
    EXPECT_EQ(music::player_math::meterLevel(0.5, 7), 4) << "3.5 rounds up";
}

} // namespace

TEST(SongFeedTest, aRootSongOutlivesTheFeedItCameFrom) {
    // The root song is held by address; the address must follow the feed into its copies and moves.
    auto parsed = music::SongFeed::parse("<Song><songTitle>Alone</songTitle></Song>");
    ASSERT_TRUE(parsed);
    // The copy comes before the move, since the content of a moved-from feed cannot be relied on.
    const music::SongFeed copied = *parsed;
    const music::SongFeed moved = std::move(*parsed);
    parsed.reset();
    EXPECT_EQ(copied.radioRows().at(0).songString, "Alone");
    EXPECT_EQ(moved.firstValue("songTitle"), "Alone");
}
