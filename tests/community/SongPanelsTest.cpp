/*
 * Checks the likes and share panels that come with a tapped song. SetUp leaves both with their
 * first request already sent, and the tests answer with respondTo and watch the labels. The likes
 * panel goes from checking to offered on a ready check, and to liked on a ready add. The share
 * panel goes from offered through opening to open, and closing it puts it back to checking with a
 * new request.
 */
#include "../music/AlbumFixture.h"

namespace {

class SongPanelsTest : public AlbumFixture {
protected:
    void SetUp() override {
        ASSERT_NE(start("SongListPlayer"), nullptr);
        ASSERT_TRUE(fake.http.respondTo("/all_mem_songs_xml.php",
                                        songFeed({{"Dreams"}, {"Night Drive"}, {"Low Tide"}})));
        // Rows count from zero: row 1 is Night Drive, the song named in songFields, and row 2 is
        // Low Tide.
        tapRow("SongListPlayer/list", 1);
        passRestart();
    }
    stage::Clip& likes() { return *clipAt("SongListPlayer/likes"); }
    stage::Clip& share() { return *clipAt("SongListPlayer/share"); }
    // The artist and song stay the same for these requests and only the requester changes, so a
    // panel that reported another song would fail the comparison.
    static Fields songFields(const std::string& requester) {
        return {{"requester", requester}, {"art_id", "other77"}, {"song_name", "Night Drive"}};
    }
};

TEST_F(SongPanelsTest, ALikeCheckedReadyIsOfferedAndEveryPressBeforeTheReplyIsAnAddOfItsOwn) {
    const auto checks = fake.http.sentTo("/goto_likepage.php");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].url, "http://network.test/goto_likepage.php");
    EXPECT_EQ(checks[0].fields, songFields("likecheck"));
    EXPECT_EQ(likes().currentLabel(), "checking");
    ASSERT_TRUE(fake.http.respondTo("/goto_likepage.php", "replyMsg=ready"));
    ASSERT_EQ(likes().currentLabel(), "offered");

    tap("SongListPlayer/likes/like");
    tap("SongListPlayer/likes/like");
    const auto adds = fake.http.sentTo("/adlikes.php");
    ASSERT_EQ(adds.size(), 2u);
    EXPECT_EQ(adds[0].url, "http://apps.test/adlikes.php");
    EXPECT_EQ(adds[1].fields, songFields("adlik_add"));

    // Two adds have been sent by now, yet exactly one report is expected after this answer.
    ASSERT_TRUE(fake.http.respondTo("/adlikes.php", "replyMsg=ready"));
    EXPECT_EQ(likes().currentLabel(), "liked") << "at once, without waiting for the report's reply";
    const auto reports = fake.http.sentTo("/mem_who_likes.php");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].url, "http://network.test/mem_who_likes.php");
    EXPECT_EQ(reports[0].fields, songFields("likemode"));
    // The button is gone once the panel is liked, so it can't send further adds from there.
    EXPECT_EQ(at("SongListPlayer/likes/like"), nullptr);
}

TEST_F(SongPanelsTest, ALikeCheckOrAddNotAnsweredReadyLeavesThePanelWhereItWas) {
    // Here any label but checking would mean that a refusal was taken for ready; the button must
    // be missing as well.
    ASSERT_TRUE(fake.http.respondTo("/goto_likepage.php", "replyMsg=no"));
    EXPECT_EQ(likes().currentLabel(), "checking");
    EXPECT_EQ(at("SongListPlayer/likes/like"), nullptr);

    // The next song shows a new panel, which checks again.
    tapRow("SongListPlayer/list", 2);
    passRestart();
    ASSERT_EQ(fake.http.countSentTo("/goto_likepage.php"), 2u);
    EXPECT_EQ(fake.http.sentTo("/goto_likepage.php").back().field("song_name"), "Low Tide");
    ASSERT_TRUE(fake.http.respondTo("/goto_likepage.php", "replyMsg=ready"));
    tap("SongListPlayer/likes/like");
    // The report depends on a ready add: with "full" the panel stays offered and nothing goes to
    // mem_who_likes.
    ASSERT_TRUE(fake.http.respondTo("/adlikes.php", "replyMsg=full"));
    EXPECT_EQ(likes().currentLabel(), "offered");
    EXPECT_EQ(fake.http.countSentTo("/mem_who_likes.php"), 0u);
}

TEST_F(SongPanelsTest, TheSharePanelIsOfferedOnReadyOpensWithTheShareTextAndAsksAgainAfterClosing) {
    const auto checks = fake.http.sentTo("/get_slinks.php");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].url, "http://apps.test/get_slinks.php");
    EXPECT_EQ(checks[0].fields, songFields("s_media"));
    ASSERT_TRUE(fake.http.respondTo("/get_slinks.php", "ads_flash=ready"));
    ASSERT_EQ(share().currentLabel(), "offered");

    tap("SongListPlayer/share/shar");
    EXPECT_EQ(share().currentLabel(), "opening");
    auto* sheet = at("SongListPlayer/share/sheet");
    ASSERT_NE(sheet, nullptr);
    const double startHeight = sheet->height();
    // This stops midway: after 170 ms the sheet must have grown but still be under 60, and 400 ms
    // more, 570 in all, brings the open label.
    fake.clock.advance(170);
    EXPECT_GT(sheet->height(), startHeight) << "the panel opens in steps";
    EXPECT_LT(sheet->height(), 60);
    fake.clock.advance(400);
    ASSERT_EQ(share().currentLabel(), "open");
    // One address serves two purposes, told apart by the requester: s_media asks whether to offer
    // sharing, songmedia fetches the text. Both answers arrive in ads_flash, as the word ready or
    // as the text itself.
    const auto texts = fake.http.sentTo("/get_slinks.php");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].fields, songFields("songmedia"));
    ASSERT_TRUE(fake.http.respondTo("/get_slinks.php", "ads_flash=Night%20Drive%20by%20Nova%20Lark"));
    EXPECT_EQ(textAt("SongListPlayer/share/thesong"), "Night Drive by Nova Lark");

    tap("SongListPlayer/share/ext");
    fake.clock.advance(600);
    EXPECT_EQ(share().currentLabel(), "checking");
    ASSERT_EQ(fake.http.countSentTo("/get_slinks.php"), 3u);
    EXPECT_EQ(fake.http.sentTo("/get_slinks.php").back().field("requester"), "s_media");
    EXPECT_EQ(at("SongListPlayer/share/shar"), nullptr) << "not offered again before the reply";
    // An answer other than ready to the renewed check must not bring the offer back.
    ASSERT_TRUE(fake.http.respondTo("/get_slinks.php", "ads_flash=nothing"));
    EXPECT_EQ(share().currentLabel(), "checking");
}

} // namespace
