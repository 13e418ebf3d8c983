/*
 * Follows the exit frame from its first requests to the quit, with fake hosts and a fake clock. On
 * entry the app logs out, asks for an advert and then for its position. The advert's reply starts
 * a five-second count, and reaching zero quits the app; a reply that names no advert starts no
 * count and leaves the close button as the way out. A test therefore enters the frame first and
 * answers the advert next, before it moves the clock to the end.
 */
#include "../app/AppFixture.h"

#include "AppConfig.h"

#include <map>
#include <string>

namespace {

using Fields = std::map<std::string, std::string>;

class ExitSequenceTest : public AppFixture {
protected:
    // A logged-in run that leaves through the exit drawer.
    void exitFromTheHub() {
        fake.protectedStore.write("googleID", "fan@example.com*pw*demo01");
        launch();
        fake.http.respondTo("/art_login_back.php", "return_msg=all_good&memid=5");
        ASSERT_EQ(root().currentLabel(), "start");
        // Drops the launch and login requests from the record, so that sent() begins with what
        // leaving the app sends.
        fake.http.forgetSent();
        tap("AppRoot/ext/lnbtn");
        // The drawer needs time to play open before its exit button is tapped.
        fake.clock.advance(1000);
        tap("AppRoot/ext/ebtn");
        ASSERT_EQ(root().currentLabel(), "exit");
    }
    void answerAdvert() {
        ASSERT_TRUE(
            fake.http.respondTo("/app_artist_ads_big.php", "ads_flash=bye1&thelink=http%3A%2F%2Fadv.test"));
    }
};

TEST_F(ExitSequenceTest, logsOutAndAsksForTheAdvertBeforeThePosition) {
    exitFromTheHub();
    std::vector<std::string> order;
    for (const auto& request : fake.http.sent()) {
        order.push_back(request.path());
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"/logout_app.php", "/app_artist_ads_big.php", "/getmygeo.php"}));
    EXPECT_EQ(fake.http.sent()[1].fields, (Fields{{"requester", "ads"},
                                                  {"artistname", config::kArtistName},
                                                  {"accessapp", "Art"},
                                                  {"Page", "Exit"},
                                                  {"lat", ""},
                                                  {"lon", ""}}))
        << "the layout's position texts: the host's position comes afterwards";
    // The position arrives after the advert request has gone, so it fills the texts without
    // changing what was asked.
    fake.http.respondTo("/getmygeo.php", "replyMsg=success&LAT=1.25&LON=2.5");
    EXPECT_EQ(textAt("AppRoot/lat"), "1.25");
    fake.http.respondTo("/logout_app.php", "replyMsg=success");
    EXPECT_EQ(fake.protectedStore.read("googleID"), "0") << "the next launch starts at the welcome frame";
}

TEST_F(ExitSequenceTest, countsFiveSecondsFromTheAdvertAndQuitsAtZero) {
    exitFromTheHub();
    // Three seconds go by before the reply to show that the count starts with the reply and not
    // with the frame: answered at 3 s, the text reads 4 at 4 s, 1 at 7 s and 0 at 8 s, where the
    // app quits.
    fake.clock.advance(3000);
    answerAdvert();
    EXPECT_EQ(textAt("AppRoot/adtext8"), "bye1");
    EXPECT_EQ(fake.pictures.requested().back(), "http://ads.test/app_artist_ads/bye1");
    auto* advert = stage().findByPath("AppRoot/exit_advert");
    ASSERT_NE(advert, nullptr);
    EXPECT_DOUBLE_EQ(advert->x(), -6);
    EXPECT_DOUBLE_EQ(advert->y(), 153.95);
    EXPECT_EQ(fake.http.sentTo("/app_ads_list_points.php").back().fields,
              (Fields{{"parse_var", "impress"}, {"ad_name", "bye1"}}));
    fake.clock.advance(1000);
    EXPECT_EQ(textAt("AppRoot/text1"), "4");
    fake.clock.advance(3000);
    EXPECT_EQ(textAt("AppRoot/text1"), "1");
    EXPECT_EQ(fake.lifecycle.quitCount(), 0);
    fake.clock.advance(1000);
    EXPECT_EQ(textAt("AppRoot/text1"), "0");
    EXPECT_EQ(fake.lifecycle.quitCount(), 1);
    EXPECT_EQ(stage().findByPath("AppRoot/exit_advert"), nullptr) << "removed at the end of the count";
    // Ten more seconds would let a count that ran on past zero quit a second time.
    fake.clock.advance(10000);
    EXPECT_EQ(fake.lifecycle.quitCount(), 1);
}

TEST_F(ExitSequenceTest, tapOnTheAdvertReportsOpensAndTheCountGoesOn) {
    exitFromTheHub();
    answerAdvert();
    fake.clock.advance(2000);
    tap("AppRoot/exit_advert");
    EXPECT_EQ(fake.http.sentTo("/app_artist_ads_big_points.php").back().fields,
              (Fields{{"post_code", "point"},
                      {"ad_name", "bye1"},
                      {"artistname", config::kArtistName},
                      {"Apptype", "Art"},
                      {"Page", "Exit"}}));
    EXPECT_EQ(fake.browser.urls().back(), "http://adv.test");
    fake.clock.advance(3000);
    EXPECT_EQ(fake.lifecycle.quitCount(), 1) << "five seconds after the reply, tap or no tap";
}

TEST_F(ExitSequenceTest, withoutAnAdvertTheAppStaysUntilClosed) {
    exitFromTheHub();
    // An empty ads_flash means no advert, even with a link beside it.
    fake.http.respondTo("/app_artist_ads_big.php", "ads_flash=&thelink=x");
    fake.clock.advance(30000);
    EXPECT_EQ(fake.lifecycle.quitCount(), 0);
    EXPECT_EQ(textAt("AppRoot/text1"), "");
    tap("AppRoot/close_btn");
    EXPECT_EQ(fake.lifecycle.quitCount(), 1);
}

TEST_F(ExitSequenceTest, exitFromTheWelcomeFrameRunsTheSameSequence) {
    // No credential is stored, so the launch stays at the welcome frame, whose own button leads to
    // exit.
    launch();
    fake.http.forgetSent();
    tap("AppRoot/MemberScreen/exx2");
    ASSERT_EQ(root().currentLabel(), "exit");
    EXPECT_EQ(fake.http.countSentTo("/logout_app.php"), 1u);
    answerAdvert();
    fake.clock.advance(5000);
    EXPECT_EQ(fake.lifecycle.quitCount(), 1);
}

} // namespace
