/*
 * Drives the hub's video section through faked server replies, a faked clock, taps and the escape
 * key, and checks which frame the hub and the section end up on. Every test starts from
 * openVideos(), then answers the section's pending requests by path, because the button, the name
 * and the adverts depend on those replies. An accepted video reply shows the play button, a tap on
 * it moves the section to its advert, and the advert's end or absence moves the hub on to
 * "newvid". The ways back, by button or by escape, are checked as well.
 */
#include "LiveFixture.h"

#include <map>
#include <string>

namespace {

using Fields = std::map<std::string, std::string>;

constexpr const char* kAdvert =
    "msg=yes&breif=Ad&theurl=http%3A%2F%2Fadv.test&vidds=http%3A%2F%2Fv.test%2Fa.mp4&dur=2";

class VideoSectionTest : public LiveFixture {
protected:
    // Leaves the section on its first frame with its requests still unanswered, so a test can
    // choose the replies and their order. A failed ASSERT ends this helper but not the test that
    // called it.
    void openVideos() {
        reachMenu();
        tap(std::string(kHub) + "/vid");
        ASSERT_EQ(hub().currentLabel(), "vid");
        ASSERT_NE(section(), nullptr);
    }
    // Looks the clip up again on every call, so no test holds a pointer across a frame change or
    // an app.reset().
    stage::Clip* section() { return clipAt(kVideoSection); }
    stage::DisplayObject* play() { return stage().findByPath(std::string(kVideoSection) + "/ply"); }
    std::string sectionText(const std::string& name) {
        return textAt(std::string(kVideoSection) + "/" + name);
    }
};

// Two banner requests are compared: one sent before any reply, with empty artist and position, and
// a later one filled in from the two replies.
TEST_F(VideoSectionTest, aVideoShowsItsNameAndThePlayButtonAndTheSecondBannerCarriesTheReplies) {
    openVideos();
    ASSERT_NE(play(), nullptr);
    EXPECT_FALSE(play()->visible());
    // Has to be read before the replies below are given, while the request with the empty fields
    // is still the newest one.
    auto banner = newestPending("/app_ads_list.php");
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->fields, (Fields{{"requester", "ads"},
                                      {"artistname", ""},
                                      {"lat", ""},
                                      {"lon", ""},
                                      {"Apptype", "Art"},
                                      {"Page", "Vid"}}))
        << "the first banner goes before the replies";
    EXPECT_EQ(fake.http.pendingFor("/get_id_for_vid_parse.php")->fields, (Fields{{"parse_var", "get_id"}}));
    fake.http.respondTo("/get_id_for_vid_parse.php", "ads_flash=on&vidname=Summer%20tour&appmemid=m42");
    fake.http.respondTo("/getmygeo.php", "replyMsg=success&LAT=51.5&LON=-0.12");
    EXPECT_EQ(sectionText("vidbtn1"), "Summer tour");
    // The button was hidden before the replies; ads_flash=on in the video reply is what shows it.
    EXPECT_TRUE(play()->visible());
    tap(std::string(kVideoSection) + "/ply");
    ASSERT_EQ(section()->currentLabel(), "advert");
    EXPECT_TRUE(fake.http.pendingFor("/ads_video.php"));
    // back() is the latest banner request. Its artistname is the appmemid of the video reply
    // (m42), and lat and lon are LAT and LON of the position reply.
    EXPECT_EQ(fake.http.sentTo("/app_ads_list.php").back().fields, (Fields{{"requester", "ads"},
                                                                           {"artistname", "m42"},
                                                                           {"lat", "51.5"},
                                                                           {"lon", "-0.12"},
                                                                           {"Apptype", "Art"},
                                                                           {"Page", "Vid"}}));
    fake.http.respondTo("/ads_video.php", kAdvert);
    // Two seconds, the advert's dur=2, after which the hub leaves the section by itself.
    fake.clock.advance(2000);
    EXPECT_EQ(hub().currentLabel(), "newvid");
}

TEST_F(VideoSectionTest, withNoVideoThePlayButtonNeverShows) {
    // The flag is off, missing, or written "On". The last case pins the comparison as
    // case-sensitive, and all three carry a vidname that must not be shown.
    for (const char* reply : {"ads_flash=off&vidname=X", "vidname=X", "ads_flash=On&vidname=X"}) {
        SCOPED_TRACE(reply);
        openVideos();
        auto banner = newestPending("/app_ads_list.php");
        ASSERT_TRUE(banner);
        // The banner's reply has an ads_flash field too. Answering it first checks that its value
        // does not count as the flag of the video reply.
        fake.http.respond(banner->id, "ads_flash=vid1&thelink=http%3A%2F%2Fadv.test");
        fake.http.respondTo("/get_id_for_vid_parse.php", reply);
        fake.http.respondTo("/getmygeo.php", "replyMsg=success&LAT=1&LON=2");
        EXPECT_EQ(sectionText("vidbtn1"), "Sorry no Vid");
        EXPECT_FALSE(play()->visible());
        // Drops the app so that the next reply is tried on a newly started one, not on a section
        // that already has an answer.
        app.reset();
    }
}

TEST_F(VideoSectionTest, theAdvertsBackButtonReturnsToTheSectionsStart) {
    openVideos();
    fake.http.respondTo("/get_id_for_vid_parse.php", "ads_flash=on&vidname=Tour&appmemid=m42");
    tap(std::string(kVideoSection) + "/ply");
    fake.http.respondTo("/ads_video.php", kAdvert);
    // Counted after the advert has started, so the difference below shows just the request caused
    // by going back.
    const std::size_t asked = fake.http.countSentTo("/get_id_for_vid_parse.php");
    tap(std::string(kVideoSection) + "/adback");
    EXPECT_EQ(hub().currentLabel(), "vid");
    EXPECT_EQ(section()->currentLabel(), "start");
    EXPECT_EQ(fake.http.countSentTo("/get_id_for_vid_parse.php"), asked + 1) << "frame 1 runs afresh";
    // The new request has not been answered yet, so the button is hidden again although the
    // earlier reply had shown it.
    EXPECT_FALSE(play()->visible());
}

// Escape goes back one level at a time: the first press changes only the section's frame and
// leaves the hub on "vid", the second one moves the hub.
TEST_F(VideoSectionTest, escapeLeavesTheAdvertForTheSectionsStartAndTheStartForTheMenu) {
    openVideos();
    fake.http.respondTo("/get_id_for_vid_parse.php", "ads_flash=on&vidname=Tour&appmemid=m42");
    tap(std::string(kVideoSection) + "/ply");
    fake.http.respondTo("/ads_video.php", kAdvert);
    ASSERT_EQ(section()->currentLabel(), "advert");
    stage().keyDown(stage::Stage::kEscapeKey);
    EXPECT_EQ(hub().currentLabel(), "vid");
    EXPECT_EQ(section()->currentLabel(), "start");
    stage().keyDown(stage::Stage::kEscapeKey);
    EXPECT_EQ(hub().currentLabel(), "menu");
}

TEST_F(VideoSectionTest, noAdvertGoesOnToTheHubsVideoFrameAndBakyToTheMenu) {
    openVideos();
    fake.http.respondTo("/get_id_for_vid_parse.php", "ads_flash=on&vidname=Tour&appmemid=m42");
    tap(std::string(kVideoSection) + "/ply");
    // An empty msg, unlike msg=yes in kAdvert, means there is no advert. The hub moves on at once,
    // without the clock being advanced.
    fake.http.respondTo("/ads_video.php", "msg=");
    EXPECT_EQ(hub().currentLabel(), "newvid");
    // Puts the hub back on the section's frame directly, so that the other exit can be tried in
    // the same test.
    hub().gotoAndStop("vid");
    tap(std::string(kVideoSection) + "/baky");
    EXPECT_EQ(hub().currentLabel(), "menu");
}

} // namespace
