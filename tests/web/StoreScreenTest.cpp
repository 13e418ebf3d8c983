/*
 * Drives the store section of the hub from its list through a product's detail to the purchase
 * page, against a fake host, browser and web view. Most tests begin with openProduct, which logs
 * in, opens the section, stores the chosen product id in the shared keys, enters the detail and
 * answers its requests. Taps on child clips then move the store on, and the tests check the labels
 * reached, the texts shown, the link opened and the requests sent. Entering the detail is what
 * sends the product request, so the order of key, jump and reply matters throughout.
 */
#include "WebFixture.h"

#include "identity/SharedKeys.h"
#include "web/PageViewer.h"

#include <map>
#include <string>
#include <vector>

namespace {

using Fields = std::map<std::string, std::string>;

// Clip path of the section; tests append a child's name to it to tap or read that child.
const std::string kStore = std::string(WebFixture::kHub) + "/StoreScreen";

class StoreScreenTest : public WebFixture {
protected:
    // Dereferences the clip without a check, so the section must have been opened first.
    stage::Clip& store() { return *clipAt(kStore); }
    // The store on the detail of product "p7", with the reply given.
    void openProduct(const std::string& type, const std::string& credential = "fan@example.com*pw*demo01") {
        reachMenu(credential);
        // openSection also advances the fake clock by 500, which is what carries the store from
        // its opening frames to the list checked next.
        ASSERT_NE(openSection("music", "StoreScreen"), nullptr);
        ASSERT_EQ(store().currentLabel(), "list") << "the opening plays on to the list";
        // The key has to be set before the jump, because entering the detail sends its value as
        // appid.
        shared().set(identity::keys::GlobalAPPername2, "p7");
        store().gotoAndStop("detail");
        answerProduct(type);
    }
    // The type goes into the form body as it stands, so it must need no encoding. The plus in
    // Night+Drive is form encoding and reaches the clips as a space.
    void answerProduct(const std::string& type) {
        // The detail and its card ask alike.
        answerAll("/one_app_display.php",
                  "app_info=ready&apna=Night+Drive&price=9.99&thetype=" + type + "&image=apps/p7.png");
    }
    std::string purchaseLink(const std::string& credential, const std::string& type) {
        return "http://network.test/out_login.php?mem=" + credential + "*Night%20Drive*" + type + "*music";
    }
};

TEST_F(StoreScreenTest, detailAsksForTheChosenProductAndShowsIt) {
    openProduct("Mix");
    const auto sent = fake.http.sentTo("/one_app_display.php");
    ASSERT_FALSE(sent.empty());
    // Compares the whole field map, so an additional field fails the test as well as a missing
    // one.
    EXPECT_EQ(sent.front().fields, (Fields{{"parse_var", "app_display"}, {"appid", "p7"}}));
    for (const char* name : {"apnam", "apnam2"}) {
        EXPECT_EQ(textAt(kStore + "/" + name), "Night Drive");
    }
    EXPECT_EQ(textAt(kStore + "/theprice"), "9.99");
    EXPECT_EQ(textAt(kStore + "/typp2"), "Mix");
}

class PurchasePageTest : public StoreScreenTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(PurchasePageTest, onlyAMixOpensInsideTheApp) {
    const std::string type = GetParam();
    openProduct(type);
    tap(kStore + "/dload");
    // The match is on the exact text: an empty type and lower-case "mix" take the browser branch
    // just as "Album" does.
    if (type == "Mix") {
        EXPECT_EQ(store().currentLabel(), "purchase");
        ASSERT_NE(view(), nullptr);
        EXPECT_EQ(view()->url(), purchaseLink("fan%40example.com%2Apw%2Ademo01", "Mix"));
        EXPECT_TRUE(fake.browser.urls().empty());
    } else {
        EXPECT_EQ(store().currentLabel(), "detail") << "the detail stays";
        EXPECT_EQ(fake.embeddedWebViews.created(), 0);
        // Comparing with a one-element list also proves that the link was opened once.
        EXPECT_EQ(fake.browser.urls(),
                  std::vector<std::string>{purchaseLink("fan%40example.com%2Apw%2Ademo01", type)});
    }
}

INSTANTIATE_TEST_SUITE_P(Types, PurchasePageTest, ::testing::Values("Mix", "Album", "", "mix"));

TEST_F(StoreScreenTest, withoutAReadyReplyGetDoesNothingAndBackLeadsToTheMenu) {
    reachMenu();
    openSection("music", "StoreScreen");
    shared().set(identity::keys::GlobalAPPername2, "p7");
    store().gotoAndStop("detail");
    // The reply carries a name and the type Mix, so app_info not being "ready" is what keeps the
    // name empty and the tap without effect.
    fake.http.respondTo("/one_app_display.php", "app_info=nope&apna=X&thetype=Mix");
    tap(kStore + "/dload");
    EXPECT_EQ(store().currentLabel(), "detail");
    EXPECT_TRUE(fake.browser.urls().empty());
    EXPECT_EQ(textAt(kStore + "/apnam"), "");
    tap(kStore + "/bbkk2");
    EXPECT_EQ(hub().currentLabel(), "menu");
}

TEST_F(StoreScreenTest, backFromAKnownProductGoesThroughFrameSixToTheMenu) {
    openProduct("Album");
    tap(kStore + "/bbkk2");
    EXPECT_EQ(hub().currentLabel(), "menu");
}

TEST_F(StoreScreenTest, closingThePageReturnsToTheDetailWhichAsksAgain) {
    openProduct("Mix");
    tap(kStore + "/dload");
    settle();
    fake::FakeEmbeddedWebView* page = view();
    ASSERT_NE(page, nullptr);
    const platform::DesignRect viewport = page->viewport();
    EXPECT_EQ(viewport.y, 140);
    // 800 - 295 is 505, so the view spans y 140 to 645.
    EXPECT_EQ(viewport.height, 800 - 295);
    EXPECT_EQ(viewport.width, 480);
    EXPECT_EQ(viewport.x, 0);
    // Counted before the page closes, so that the difference below holds just the requests caused
    // by the return.
    const std::size_t asked = fake.http.countSentTo("/one_app_display.php");
    tap(kStore + "/bbc");
    EXPECT_EQ(view(), nullptr) << "the view is disposed of and let go";
    EXPECT_EQ(store().currentLabel(), "detail");
    EXPECT_EQ(fake.http.countSentTo("/one_app_display.php") - asked, 2u)
        << "the detail and its card ask again";
    answerProduct("Mix");
    tap(kStore + "/dload");
    EXPECT_EQ(fake.embeddedWebViews.created(), 2) << "a second visit opens a new view";
}

// The detail asks for the product again on the way back, and the host's answer takes its time: a tap on "Get
// it" meanwhile opens the page again, and the detail shows what it showed before.
TEST_F(StoreScreenTest, getItRightAfterClosingThePageOpensItAgainBeforeTheFreshReply) {
    openProduct("Mix");
    tap(kStore + "/dload");
    settle();
    tap(kStore + "/bbc");
    ASSERT_EQ(store().currentLabel(), "detail");
    EXPECT_EQ(textAt(kStore + "/theprice"), "9.99");
    // Time passes with the new requests still unanswered, so the tap relies on what the detail
    // kept from the earlier reply.
    fake.clock.advance(100);
    tap(kStore + "/dload");
    EXPECT_EQ(store().currentLabel(), "purchase");
    ASSERT_EQ(fake.embeddedWebViews.created(), 2);
    EXPECT_EQ(view()->url(), purchaseLink("fan%40example.com%2Apw%2Ademo01", "Mix"));
    answerProduct("Mix");
    EXPECT_EQ(store().currentLabel(), "purchase") << "the late reply of the left detail changes nothing";
}

TEST_F(StoreScreenTest, aProductKnownFromAnEarlierVisitWaitsForItsReplyWhenChosenAgain) {
    openProduct("Mix");
    store().gotoAndStop("list");
    // Entering from the list drops the earlier reply, unlike the return from the purchase page,
    // which keeps it.
    store().gotoAndStop("detail");
    tap(kStore + "/dload");
    EXPECT_EQ(store().currentLabel(), "detail")
        << "chosen from the list, the product is asked for before it counts";
    EXPECT_EQ(textAt(kStore + "/theprice"), "");
    answerProduct("Mix");
    tap(kStore + "/dload");
    EXPECT_EQ(store().currentLabel(), "purchase");
}

TEST_F(StoreScreenTest, aLoggedOutMemberStillGetsThePageWithZero) {
    // reachMenu logs in with the regular member and stores "0" afterwards, so the link is built
    // from the credential stored at the time of the tap.
    openProduct("Mix", "0");
    tap(kStore + "/dload");
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->url(), purchaseLink("0", "Mix"));
}

TEST_F(StoreScreenTest, leavingTheHubWhileThePageIsOpenDisposesOfIt) {
    openProduct("Mix");
    tap(kStore + "/dload");
    ASSERT_NE(view(), nullptr);
    hub().gotoAndStop("menu");
    EXPECT_EQ(view(), nullptr);
    // Lets the load time run out after the view is gone, so that anything still due from loading
    // happens within the test.
    settle();
}

} // namespace
