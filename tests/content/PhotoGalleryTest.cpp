/*
 * Follows the photo gallery from the hub's menu to its strip and back, with the test giving each
 * web reply. Opening the section sends one request for the id and another for the banner, and
 * neither waits for the other. A ready id moves the gallery to its strip and leads to the photo
 * feed request; a refused one leaves it on frame 1. The back button returns the hub to frame 1
 * from both places.
 */
#include "../web/WebFixture.h"

#include "content/PhotoGalleryScreen.h"

#include <string>

namespace {

const std::string kGallery = std::string(WebFixture::kHub) + "/PhotoGalleryScreen";

class GalleryTest : public WebFixture {
protected:
    // Looked up anew on each call, so a test that leaves and reopens the section gets the clip now
    // on stage; the result is null if none of this type is there.
    content::PhotoGalleryScreen* gallery() {
        return dynamic_cast<content::PhotoGalleryScreen*>(clipAt(kGallery));
    }
};

TEST_F(GalleryTest, aReadyIdBuildsTheStripFromTheArtistFeed) {
    reachMenu();
    ASSERT_NE(openSection("gallery", "PhotoGalleryScreen"), nullptr);
    auto banner = newest("/app_ads_list.php");
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->fields.at("Page"), "p1_menu");
    answerNewest("/get_id_for_vid_parse.php", "app_info=ready&appname=Nova+App&otherid=o42");
    EXPECT_EQ(gallery()->currentLabel(), "strip");
    auto feed = newest("/photos_xml_parse.php");
    // rfind from position 0 tests for a prefix. The reply's otherid comes first, then the name,
    // decoded from Nova+App and encoded again as Nova%20App; what follows the second star is left
    // open.
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->url.rfind("http://apps.test/photos_xml_parse.php?id=o42*Nova%20App*", 0), 0u)
        << feed->url;
    fake.http.respond(feed->id,
                      "<photos><Song><showImage>ph/1.jpg</showImage><showName>Stage</showName></Song>"
                      "<Song><showImage>ph/2.jpg</showImage><showName>Crowd</showName></Song></photos>");
    ASSERT_NE(gallery()->strip(), nullptr);
    EXPECT_EQ(gallery()->strip()->photos().size(), 2u);
    // Index 1 is the second photo: 5.1 plus one step of 480 gives 485.1.
    EXPECT_DOUBLE_EQ(gallery()->strip()->holderPlace(1).y, 5.1 + 480);
    tap(kGallery + "/bicc");
    EXPECT_EQ(hub().currentFrame(), 1);
}

// The id usually answers first and moves the gallery to its strip; the banner, on both frames, still comes.
TEST_F(GalleryTest, theBannerAnsweredAfterTheIdShowsOnTheStripFrameUntilBackRemovesIt) {
    reachMenu();
    openSection("gallery", "PhotoGalleryScreen");
    answerNewest("/get_id_for_vid_parse.php", "app_info=ready&appname=Nova+App&otherid=o42");
    ASSERT_EQ(gallery()->currentLabel(), "strip");
    answerNewest("/app_ads_list.php", "ads_flash=ad_tour&thelink=https%3A%2F%2Fexample.com");
    auto* advert = gallery()->picture("advert");
    ASSERT_NE(advert, nullptr);
    EXPECT_FALSE(advert->url().empty()) << "the banner's reply was dropped when the frame changed";
    EXPECT_EQ(gallery()->textOf("adtext"), "ad_tour");
    EXPECT_EQ(fake.http.countSentTo("/app_ads_list_points.php"), 1u) << "one impression";

    // A reply that comes after back has removed the banner shows nothing.
    tap(kGallery + "/bicc");
    ASSERT_EQ(hub().currentFrame(), 1);
    openSection("gallery", "PhotoGalleryScreen");
    answerNewest("/get_id_for_vid_parse.php", "app_info=ready&appname=Nova+App&otherid=o42");
    auto late = newest("/app_ads_list.php");
    ASSERT_TRUE(late);
    tap(kGallery + "/bicc");
    // Answered by the id saved before going back. The count of 1 comes from the first visit, so
    // showing this late banner would raise it to 2.
    fake.http.respond(late->id, "ads_flash=ad_store");
    EXPECT_EQ(fake.http.countSentTo("/app_ads_list_points.php"), 1u);
}

TEST_F(GalleryTest, withoutAReadyIdTheGalleryWaitsAndBackStillLeads) {
    reachMenu();
    openSection("gallery", "PhotoGalleryScreen");
    answerNewest("/get_id_for_vid_parse.php", "app_info=no");
    EXPECT_EQ(gallery()->currentFrame(), 1);
    tap(kGallery + "/bicc");
    EXPECT_EQ(hub().currentFrame(), 1);
}

} // namespace
