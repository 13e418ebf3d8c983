/*
 * Checks two picture displays that load what a server reply names: the store's product card, which
 * folds and unfolds as it turns between front and back, and the artist's info panel, which has a
 * second picture to fall back on. Tests open a section, answer its newest request and advance the
 * faked clock so the animation can run. The card tests read the picture's width to see how far a
 * side has opened, with 240 as fully open. The panel tests look at which requests were sent and
 * which frame is shown.
 */
#include "WebFixture.h"

#include "identity/SharedKeys.h"

#include <map>
#include <string>
#include <vector>

namespace {

using Fields = std::map<std::string, std::string>;

const std::string kCard = std::string(WebFixture::kHub) + "/StoreScreen/AppCard";
// Part of the way through a side's unfolding.
constexpr double kUnfoldingMs = 60;

class AppCardTest : public WebFixture {
protected:
    // The product id is set before the detail frame is entered, because the card's requests carry
    // it as appid; the first test finds "p7" there.
    void openDetail() {
        reachMenu();
        ASSERT_NE(openSection("music", "StoreScreen"), nullptr);
        shared().set(identity::keys::GlobalAPPername2, "p7");
        clipAt(std::string(kHub) + "/StoreScreen")->gotoAndStop("detail");
        ASSERT_NE(card(), nullptr);
    }
    stage::Clip* card() { return clipAt(kCard); }
    stage::PictureHolder* picture() { return card()->picture("card"); }
    // Answers with a ready picture and then lets 500 ms pass, enough for the side to unfold to its
    // full width. Tests that need a half-open side call answerNewest() themselves.
    void answer(const std::string& path, const std::string& image) {
        answerNewest(path, "app_info=ready&image=" + image);
        fake.clock.advance(500);
    }
    std::vector<std::string> cardRequests() {
        std::vector<std::string> paths;
        for (const auto& request : fake.http.sent()) {
            if (request.path() == "/one_app_display_back.php" ||
                (request.path() == "/one_app_display.php" && request.fields.count("appid"))) {
                paths.push_back(request.path());
            }
        }
        return paths;
    }
};

TEST_F(AppCardTest, turningTwiceShowsFrontBackFrontWithAFreshRequestEachTime) {
    openDetail();
    // The store's detail asks for the product too; the card's own requests are the newest ones.
    const std::size_t before = fake.http.countSentTo("/one_app_display.php");
    answer("/one_app_display.php", "apps/p7_front.png");
    EXPECT_EQ(picture()->url(), "http://apps.test/apps/p7_front.png");
    EXPECT_EQ(picture()->width(), 240) << "the front has unfolded";

    tap(kCard + "/card");
    // Stops in the middle of the fold, where the width lies strictly between 0 and 240. The label
    // is read only after a further 500 ms, since the side changes once the fold is over.
    fake.clock.advance(50);
    EXPECT_LT(picture()->width(), 240) << "the card folds visibly before it turns";
    EXPECT_GT(picture()->width(), 0);
    fake.clock.advance(500);
    EXPECT_EQ(card()->currentLabel(), "back");
    auto back = fake.http.pendingFor("/one_app_display_back.php");
    ASSERT_TRUE(back);
    // The back has its own address but asks for the same product.
    EXPECT_EQ(back->fields, (Fields{{"parse_var", "app_display"}, {"appid", "p7"}}));
    answer("/one_app_display_back.php", "apps/p7_back.png");
    EXPECT_EQ(picture()->url(), "http://apps.test/apps/p7_back.png");

    tap(kCard + "/card");
    fake.clock.advance(500);
    EXPECT_EQ(card()->currentLabel(), "front");
    answer("/one_app_display.php", "apps/p7_front.png");
    EXPECT_EQ(picture()->url(), "http://apps.test/apps/p7_front.png");
    // The first front request went out before the count was taken, so the difference of 1 is the
    // request made by the second turn. A picture kept from the first showing would give 0.
    EXPECT_EQ(fake.http.countSentTo("/one_app_display.php") - before, 1u) << "front again, asked anew";
    EXPECT_EQ(fake.http.countSentTo("/one_app_display_back.php"), 1u);
}

// A tap during the unfolding must reverse it from the current width. If the card jumped to full
// width first, it could be wider than before the tap.
TEST_F(AppCardTest, aTapWhileTheSideStillUnfoldsTurnsTheCardFromWhereItStands) {
    openDetail();
    answerNewest("/one_app_display.php", "app_info=ready&image=apps/p7_front.png");
    fake.clock.advance(kUnfoldingMs);
    const double opened = picture()->width();
    // Both bounds are needed: at 0 the unfolding would not have begun, and at 240 it would be
    // over, and the test would no longer cover a tap in between.
    ASSERT_GT(opened, 0);
    ASSERT_LT(opened, 240) << "the front is still unfolding";

    tap(kCard + "/card");
    fake.clock.advance(kUnfoldingMs);
    EXPECT_LT(picture()->width(), opened) << "the card folds from where it stood";
    fake.clock.advance(500);
    EXPECT_EQ(card()->currentLabel(), "back");
    EXPECT_TRUE(fake.http.pendingFor("/one_app_display_back.php"));
}

TEST_F(AppCardTest, aSideThatIsNotReadyStaysEmptyWithNothingToTap) {
    openDetail();
    answerNewest("/one_app_display.php", "app_info=no");
    fake.clock.advance(500);
    EXPECT_TRUE(picture()->url().empty());
    // Fails only if the tap reports success and the card already shows its back. A turn takes
    // time, so the label is read again after another 500 ms.
    EXPECT_FALSE(fake::tap(stage(), kCard + "/card") && card()->currentLabel() == "back");
    fake.clock.advance(500);
    EXPECT_EQ(card()->currentLabel(), "front");
}

class ArtistInfoTest : public WebFixture {};

TEST_F(ArtistInfoTest, aReadyInfoPictureNeverAsksForTheFallback) {
    reachMenu();
    // The panel's home is on the hub's "about" frame.
    auto* panel = openSection("about", "ArtistInfoPanel");
    ASSERT_NE(panel, nullptr);
    auto info = newest("/info_for_app.php");
    ASSERT_TRUE(info);
    // The code sent is whatever the shared store holds at this moment, so the test does not depend
    // on a fixed value.
    EXPECT_EQ(info->fields, (Fields{{"parse_var", "receiving_info"},
                                    {"thecode", shared().get(identity::keys::GlobalUsername_3)}}));
    answerNewest("/info_for_app.php", "ads_flash2=ready&image=info/pic.png");
    // Gives a late fallback request time to appear before the count of zero is checked.
    fake.clock.advance(1000);
    EXPECT_EQ(panel->currentLabel(), "info");
    EXPECT_EQ(panel->picture("info_pic")->url(), "http://apps.test/info/pic.png");
    EXPECT_EQ(fake.http.countSentTo("/what_pic.php"), 0u);
}

TEST_F(ArtistInfoTest, anyOtherAnswerFallsBackToTheSecondPicture) {
    reachMenu();
    auto* panel = openSection("about", "ArtistInfoPanel");
    ASSERT_NE(panel, nullptr);
    // Any value but "ready" will do here; the panel changes frame and sends the second request
    // without the clock moving.
    answerNewest("/info_for_app.php", "ads_flash2=none");
    EXPECT_EQ(panel->currentLabel(), "fallback");
    auto fallback = newest("/what_pic.php");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->fields.at("parse_var"), "picc");
    // This reply uses other field names than the first one: pikk holds the ready flag and foodd
    // the picture's path.
    answerNewest("/what_pic.php", "pikk=ready&foodd=info/fallback.png");
    EXPECT_EQ(panel->picture("fallback_pic")->url(), "http://apps.test/info/fallback.png");
}

} // namespace
