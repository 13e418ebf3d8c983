/*
 * Drives the about section's social links drawer and news panel with taps, a fake clock and
 * hand-given replies. Both panels follow one path: a tap opens them, a fake second later they
 * stand on their open label, and by then a request is waiting for newest and answerNewest. Link
 * presses are read back from the fake browser. openAbout has to run before the other helpers,
 * since social and news dereference whatever clip they look up.
 */
#include "../web/WebFixture.h"

#include "identity/SharedKeys.h"
#include "platform/stage/Controls.h"

#include <map>

#include <string>
#include <vector>

namespace {

const std::string kAbout = std::string(WebFixture::kHub);
const std::string kSocial = kAbout + "/SocialLinksDrawer";
const std::string kNews = kAbout + "/NewsPanel";

const char* kAllLinks = "ads_flash=ready&fa=http%3A%2F%2Ff.test&tw=http%3A%2F%2Ft.test&yo=http%3A%2F%2Fy.test"
                        "&ins=http%3A%2F%2Fi.test&ama=http%3A%2F%2Fa.test&spo=http%3A%2F%2Fs.test";

class SocialAndNewsTest : public WebFixture {
protected:
    void openAbout() {
        reachMenu();
        ASSERT_NE(openSection("about", "SocialLinksDrawer"), nullptr);
    }
    stage::Clip& social() { return *clipAt(kSocial); }
    stage::Clip& news() { return *clipAt(kNews); }
    void openSocial() {
        tap(kSocial + "/mbut");
        fake.clock.advance(1000);
        ASSERT_EQ(social().currentLabel(), "open");
    }
    void closeSocial() {
        tap(kSocial + "/ext");
        fake.clock.advance(1000);
        ASSERT_EQ(social().currentFrame(), 1);
    }
};

TEST_F(SocialAndNewsTest, aMissingKeyLeavesOnlyThatButtonWithoutAnAddress) {
    openAbout();
    openSocial();
    auto request = newest("/social_links.php");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->fields.at("parse_var"), "s_media");
    EXPECT_EQ(request->fields.at("artid"), shared().get(identity::keys::GlobalUsername3));
    tap(kSocial + "/f_btn");
    EXPECT_TRUE(fake.browser.urls().empty()) << "before the reply a link does nothing";

    answerNewest("/social_links.php", kAllLinks); // iTu is missing
    tap(kSocial + "/iT_btn");
    EXPECT_TRUE(fake.browser.urls().empty());
    EXPECT_FALSE(social().button("iT_btn")->enabled()) << "and it looks disabled";
    for (const char* button : {"f_btn", "t_btn", "y_btn", "i_btn", "a_btn", "s_btn"}) {
        EXPECT_TRUE(social().button(button)->enabled()) << button;
        tap(kSocial + "/" + button);
    }
    // The whole list is compared, so the early press of f_btn and the press of iT_btn must not
    // have been kept and opened later.
    EXPECT_EQ(fake.browser.urls(),
              (std::vector<std::string>{"http://f.test", "http://t.test", "http://y.test", "http://i.test",
                                        "http://a.test", "http://s.test"}));
}

TEST_F(SocialAndNewsTest, everyOpeningAsksAgainAndAPressOpensOnePage) {
    openAbout();
    openSocial();
    answerNewest("/social_links.php", kAllLinks);
    closeSocial();
    openSocial();
    // The second request stays unanswered here, so the press below can only use an address from
    // the first reply.
    EXPECT_EQ(fake.http.countSentTo("/social_links.php"), 2u);
    tap(kSocial + "/t_btn");
    EXPECT_EQ(fake.browser.urls(), std::vector<std::string>{"http://t.test"})
        << "the last ready reply's address";
}

TEST_F(SocialAndNewsTest, openingTheNewsTwiceSendsTheRequestTwice) {
    openAbout();
    tap(kNews + "/drop");
    fake.clock.advance(1000);
    ASSERT_EQ(news().currentLabel(), "open");
    auto request = newest("/apple_news_info.php");
    ASSERT_TRUE(request);
    // Comparing the full map makes any additional field fail the test.
    EXPECT_EQ(request->fields, (std::map<std::string, std::string>{{"requester", "Halverd"}}));
    answerNewest("/apple_news_info.php", "ads_flash=ready&thestuff=Tour+dates+out+now");
    EXPECT_EQ(textAt(kNews + "/info"), "Tour dates out now");
    tap(kNews + "/ext");
    fake.clock.advance(1000);
    // A closed news panel rests on frame 10, whereas the social drawer returns to frame 1.
    EXPECT_EQ(news().currentFrame(), 10);
    tap(kNews + "/drop");
    fake.clock.advance(1000);
    EXPECT_EQ(news().currentLabel(), "open");
    EXPECT_EQ(fake.http.countSentTo("/apple_news_info.php"), 2u);
}

} // namespace
