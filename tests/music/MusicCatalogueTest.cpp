/*
 * Follows the store's catalogue from the hub menu to a product's detail. The order is fixed: a
 * ready profile reply supplies the id for the product feed, the feed fills the rows, and a tap on
 * a row stores the product's id in the shared values and moves the store on to the frame where the
 * detail is requested.
 */
#include "../web/WebFixture.h"

#include "identity/SharedKeys.h"
#include "music/MusicCatalogueList.h"

#include <string>

namespace {

const std::string kStore = std::string(WebFixture::kHub) + "/StoreScreen";
const std::string kCatalogue = kStore + "/catalogue";

// The second product sits inside a group and its name holds an entity, so the list has to find
// songs below the top level too.
const char* kCatalogueFeed = "<music><Song><showID>p1</showID><showName>Night Drive</showName>"
                             "<showImage>store/p1.png</showImage></Song>"
                             "<group><Song><showID>p2</showID><showName>Blue &amp; Gold</showName>"
                             "<showImage>store/p2.png</showImage></Song></group></music>";

class CatalogueTest : public WebFixture {
protected:
    stage::Clip* catalogue() { return clipAt(kCatalogue); }
};

TEST_F(CatalogueTest, aReadyProfileListsTheProductsAndAChoiceOpensItsDetail) {
    reachMenu();
    ASSERT_NE(openSection("music", "StoreScreen"), nullptr);
    ASSERT_NE(catalogue(), nullptr);
    auto profile = newest("/get_swf.php");
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->fields, (std::map<std::string, std::string>{{"parse_var", "swfff"}}));
    answerNewest("/get_swf.php", "ads_flash=ready&art_otherid=o42");
    // The ready reply alone moves the catalogue to frame 2.
    EXPECT_EQ(catalogue()->currentFrame(), 2);
    auto feed = newest("/music_xml_parse.php");
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->url.rfind("http://apps.test/music_xml_parse.php?id=o42*", 0), 0u) << feed->url;
    fake.http.respond(feed->id, kCatalogueFeed);
    auto* list = dynamic_cast<music::MusicCatalogueList*>(catalogue());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->list().rowCount(), 2);
    auto* second = dynamic_cast<stage::Clip*>(stage().findByPath(kCatalogue + "/" + "product_1"));
    if (!second) {
        // Rows live in the list's content clip.
        second = list->list().content() ? list->list().content()->clip("product_1") : nullptr;
    }
    ASSERT_NE(second, nullptr);
    // Row 1 lies one step of 460 below the 5.1 offset.
    EXPECT_DOUBLE_EQ(second->y(), 5.1 + 460);
    EXPECT_EQ(second->picture("picture")->url(), "http://apps.test/store/p2.png");

    auto* first = list->list().content()->clip("product_0");
    ASSERT_TRUE(fake::tap(stage(), *first));
    EXPECT_EQ(shared().get(identity::keys::GlobalAPPername2), "p1");
    EXPECT_EQ(clipAt(kStore)->currentFrame(), 4);
    auto product = newest("/one_app_display.php");
    ASSERT_TRUE(product);
    // The detail request carries the id of the tapped row, p1.
    EXPECT_EQ(product->fields.at("appid"), "p1");
}

TEST_F(CatalogueTest, withoutAReadyProfileTheListStaysEmptyOnItsFirstFrame) {
    reachMenu();
    openSection("music", "StoreScreen");
    answerNewest("/get_swf.php", "ads_flash=later");
    // Any reply but a ready one must leave the catalogue on frame 1, with no feed request sent.
    EXPECT_EQ(catalogue()->currentFrame(), 1);
    EXPECT_EQ(fake.http.countSentTo("/music_xml_parse.php"), 0u);
}

} // namespace
