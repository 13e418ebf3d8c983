/*
 * Runs a screen with one ad placement on the fake platform and checks what the placement asks the
 * host for, what it shows and what it reports. A table pairs each ready-made placement config with
 * the requests, texts and picture address it must lead to, and one parameterised test takes each
 * row through request, reply and two taps. The plain tests cover replies that hold no advert, come
 * too late or have been superseded, and a login that changes before the tap. startWith() has to
 * come first in a test, because restart() builds from the class and layout it sets up.
 */
#include "AdsFixture.h"

#include "ads/AdPlacement.h"
#include "ads/AdPlacementRows.h"
#include "ads/ExitAdvert.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Fields = std::map<std::string, std::string>;

// A screen that holds one placement on frame 1; frame 2 is somewhere else.
class PlacementScreen : public stage::Clip {
public:
    // The placement is given the screen itself as its owner clip and is a member of it, so it goes
    // when the screen goes. The config comes by value, which leaves the factory's copy intact for
    // the next screen.
    explicit PlacementScreen(ads::AdPlacementConfig config) : advert(*this, std::move(config)) {
        // The request goes out from the frame action, so starting the screen is enough to have one
        // pending. stop() holds the clip on frame 1, since the layout gives the advert slots to
        // that frame alone.
        onFrame(1, [this] {
            stop();
            advert.begin([this] { ++shownCalls; });
        });
    }
    ads::AdPlacement advert;
    // Counts the runs of the callback handed to begin(); a reply without an advert, or one that
    // comes too late, must leave it at 0.
    int shownCalls = 0;
};

// The texts on all frames hold distinct values, so an expected field can be matched to one of
// them: "Nova Lark" is art_nam, "Gallery App" is app_nam. The two slots differ in position, so x
// and y tell which one a placement took.
const char* kScreenLayout = R"(
clip PlacementScreen frames=2
text art_nam frames=all at=0,0 size=10,10 text="Nova Lark"
text art_id frames=all at=0,0 size=10,10 text="demo01"
text app_nam frames=all at=0,0 size=10,10 text="Gallery App"
text sub_emil frames=all at=0,0 size=10,10 text="sub@x.test"
text lat frames=all at=0,0 size=10,10 text="1.5"
text lon frames=all at=0,0 size=10,10 text="2.5"
text adtext frames=1 at=0,0 size=10,10
text adtext8 frames=1 at=0,0 size=10,10
advert advert frames=1 at=12,34 size=400,80
advert exit_advert frames=1 at=56,78 size=480,600
)";

class AdPlacementTest : public AdsFixture {
protected:
    PlacementScreen* startWith(ads::AdPlacementConfig config) {
        // The lambda keeps its own copy of the config, so it still works when restart() builds
        // another screen after startWith() has returned.
        registry.add("PlacementScreen", [config] { return std::make_shared<PlacementScreen>(config); }, {});
        addLayout(kScreenLayout);
        // Written before the screen starts. The rows whose click carries a passemail of this whole
        // text expect it from here.
        fake.protectedStore.write("googleID", "fan@x.test*pw*demo01");
        return restart();
    }
    // A fresh screen of the class startWith() set up.
    PlacementScreen* restart() { return static_cast<PlacementScreen*>(start("PlacementScreen")); }
};

// One placement and what it must lead to, in the order the test checks it. An empty nameText skips
// a check, whereas an empty clickPath makes the test demand that taps send nothing at all.
struct Row {
    const char* name;
    ads::AdPlacementConfig config;
    std::string requestPath;
    Fields request;
    std::string nameText; // empty: the row has none
    std::string fileUrl;
    // True demands exactly one impression report on the list points path, false demands none
    // there. The exit rows send theirs to that path too, although their clicks go to another.
    bool impression;
    std::string clickPath; // empty: a tap sends no report
    Fields click;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure output; without it a
// Row would be printed as raw bytes.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// The expected values are spelled out instead of being read from the configs, so a changed config
// makes its row fail.
std::vector<Row> rows() {
    const Fields position{{"lat", "1.5"}, {"lon", "2.5"}};
    // base is a copy, so position and point stay unchanged for the next row. insert() keeps the
    // value of a key that is already there, so more can add fields but not replace them.
    auto with = [](Fields base, const Fields& more) {
        base.insert(more.begin(), more.end());
        return base;
    };
    const std::string list = "/app_ads_list.php";
    const std::string points = "/app_ads_list_points.php";
    const std::string exitList = "/app_artist_ads_big.php";
    const std::string exitPoints = "/app_artist_ads_big_points.php";
    // The space in "AD 1" must become %20 in the picture address, while the reply carries the same
    // name form-encoded as AD+1.
    const std::string screenFile = "http://ads.test/app_ads/AD%201";
    const std::string exitFile = "http://ads.test/app_artist_ads/AD%201";
    const Fields point{{"post_code", "point"}, {"ad_name", "AD 1"}};
    const std::string credential = "fan@x.test*pw*demo01";
    // The click's passemail is the stored login text, the sub_emil text for the album menu, or
    // absent. The exit rows name the app accessapp in the request but Apptype in the click.
    return {
        {"hub menu", ads::rows::hubMenu(), list,
         with(position,
              {{"requester", "ads"}, {"artistname", "Nova Lark"}, {"Apptype", "Art"}, {"Page", "p1_menu"}}),
         "adtext", screenFile, true, points,
         with(point, {{"artistname", "Nova Lark"}, {"Apptype", "Art"}, {"passemail", credential}})},
        {"video banner", ads::rows::videoBanner(), list,
         with(position,
              {{"requester", "ads"}, {"artistname", "demo01"}, {"Apptype", "Art"}, {"Page", "Video"}}),
         "adtext", screenFile, true, points, with(point, {{"artistname", "demo01"}, {"Apptype", "Art"}})},
        {"video section start", ads::rows::videoSectionStart(), list,
         with(position,
              {{"requester", "ads"}, {"artistname", "Nova Lark"}, {"Apptype", "Art"}, {"Page", "Vid"}}),
         "adtext", screenFile, true, points,
         with(point, {{"artistname", "Nova Lark"}, {"Apptype", "Art"}, {"passemail", credential}})},
        {"video section player", ads::rows::videoSectionPlayer(), list,
         with(position,
              {{"requester", "ads"}, {"artistname", "Nova Lark"}, {"Apptype", "Art"}, {"Page", "Vid"}}),
         "adtext", screenFile, true, points, with(point, {{"artistname", "Nova Lark"}, {"Apptype", "Art"}})},
        {"photo gallery", ads::rows::photoGallery(), list,
         with(position,
              {{"requester", "ads"}, {"artistname", "Gallery App"}, {"Apptype", "Art"}, {"Page", "p1_menu"}}),
         "adtext", screenFile, true, points,
         with(point, {{"artistname", "Gallery App"}, {"Apptype", "Art"}, {"passemail", credential}})},
        {"album menu", ads::rows::albumMenu(), list,
         with(position,
              {{"requester", "ads"}, {"artistname", "Nova Lark"}, {"Apptype", "Alb"}, {"Page", "p1_menu"}}),
         "adtext", screenFile, false, points,
         with(point, {{"artistname", "Nova Lark"}, {"Apptype", "Alb"}, {"passemail", "sub@x.test"}})},
        {"album back cover",
         ads::rows::albumBackCover(),
         list,
         {{"requester", "ads"}},
         "",
         "http://ads.test/app_ads/AD%201.jpg",
         false,
         "",
         {}},
        {"app exit", ads::rows::appExit(), exitList,
         with(position,
              {{"requester", "ads"}, {"artistname", "Nova Lark"}, {"accessapp", "Art"}, {"Page", "Exit"}}),
         "adtext8", exitFile, true, exitPoints,
         with(point, {{"artistname", "Nova Lark"}, {"Apptype", "Art"}, {"Page", "Exit"}})},
        {"hub photos exit", ads::rows::hubPhotosExit(), exitList,
         with(position,
              {{"requester", "ads"}, {"artistname", "Nova Lark"}, {"accessapp", "Alb"}, {"Page", "Exit"}}),
         "adtext8", exitFile, true, exitPoints,
         with(point, {{"artistname", "Nova Lark"}, {"Apptype", "Alb"}, {"Page", "Exit"}})},
    };
}

// The parameter interface is added here and not to AdPlacementTest, so the TEST_F tests below can
// use the plain fixture.
class PlacementRowTest : public AdPlacementTest, public ::testing::WithParamInterface<Row> {};

TEST_P(PlacementRowTest, sendsExactlyItsFieldsShowsTheAdvertAndReportsEveryTap) {
    const Row& row = GetParam();
    auto* screen = startWith(row.config);
    ASSERT_NE(screen, nullptr);
    auto request = fake.http.pendingFor(row.requestPath);
    ASSERT_TRUE(request);
    // Whole maps are compared, so an extra field fails the row just as a missing one does.
    EXPECT_EQ(request->fields, row.request);
    ASSERT_NE(screen->advert.area(), nullptr) << "the area is there at once";
    const bool exitKind = row.requestPath == "/app_artist_ads_big.php";
    EXPECT_EQ(row.config.areaName, exitKind ? "exit_advert" : "advert");
    EXPECT_EQ(screen->advert.area().get(), screen->child(row.config.areaName)) << "the layout's slot";
    EXPECT_EQ(screen->advert.area()->x(), exitKind ? 56 : 12);
    EXPECT_EQ(screen->advert.area()->y(), exitKind ? 78 : 34);

    // Clears the record of what was sent, so that the counts below start with what the reply
    // causes. The pending request is still there to be answered by its id.
    fake.http.forgetSent();
    ASSERT_TRUE(fake.http.respond(request->id, "ads_flash=AD+1&thelink=http%3A%2F%2Fadv.test%2Fpage"));
    EXPECT_EQ(screen->shownCalls, 1);
    EXPECT_EQ(fake.pictures.requested(), std::vector<std::string>{row.fileUrl});
    if (!row.nameText.empty()) {
        EXPECT_EQ(screen->textOf(row.nameText), "AD 1");
    }
    const auto impressions = fake.http.sentTo("/app_ads_list_points.php");
    if (row.impression) {
        ASSERT_EQ(impressions.size(), 1u);
        EXPECT_EQ(impressions[0].fields, (Fields{{"parse_var", "impress"}, {"ad_name", "AD 1"}}));
    } else {
        EXPECT_TRUE(impressions.empty());
    }

    // Drops the impression report, so the total of 2 at the end counts click reports alone.
    fake.http.forgetSent();
    // Two taps show that the first does not use the advert up.
    ASSERT_TRUE(tap(screen->advert.area().get()));
    ASSERT_TRUE(tap(screen->advert.area().get()));
    EXPECT_EQ(fake.browser.urls(),
              (std::vector<std::string>{"http://adv.test/page", "http://adv.test/page"}));
    if (row.clickPath.empty()) {
        EXPECT_TRUE(fake.http.sent().empty());
    } else {
        const auto clicks = fake.http.sentTo(row.clickPath);
        ASSERT_EQ(clicks.size(), 2u) << "every tap reports";
        EXPECT_EQ(clicks[0].fields, row.click);
        EXPECT_EQ(fake.http.sent().size(), 2u) << "nothing but the click reports";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, PlacementRowTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& row) {
                             // GoogleTest rejects test names with spaces, so "hub menu" becomes
                             // hub_menu. Row names must stay unique and free of punctuation.
                             std::string name = row.param.name;
                             for (char& c : name) {
                                 c = c == ' ' ? '_' : c;
                             }
                             return name;
                         });

TEST_F(AdPlacementTest, noAdvertOrNoReplyShowsAndReportsNothing) {
    startWith(ads::rows::hubMenu());
    // Three ways to offer no advert: an empty ads_flash, no ads_flash, and a body without
    // key=value pairs.
    for (const char* body : {"ads_flash=&thelink=x", "thelink=http%3A%2F%2Fadv.test", "not a form list"}) {
        auto* screen = restart();
        ASSERT_TRUE(fake.http.respondTo("/app_ads_list.php", body));
        EXPECT_FALSE(screen->advert.isShowingAdvert()) << body;
        EXPECT_EQ(screen->shownCalls, 0) << body;
        EXPECT_EQ(fake.http.countSentTo("/app_ads_list_points.php"), 0u) << body;
        // The slot stays on the screen and takes the tap, but with no advert in it the tap must
        // open nothing.
        ASSERT_NE(screen->advert.area(), nullptr);
        EXPECT_TRUE(tap(screen->advert.area().get())) << "the empty area is there";
        EXPECT_TRUE(fake.browser.opened().empty()) << body;
    }
    EXPECT_TRUE(fake.pictures.requested().empty());
}

TEST_F(AdPlacementTest, replyAfterTheFanLeftOrAfterRemoveShowsNothing) {
    auto* screen = startWith(ads::rows::hubMenu());
    screen->gotoAndStop(2);
    EXPECT_EQ(screen->advert.area(), nullptr) << "the area leaves with its showing";
    // The result is not asserted, so the test holds whether the request is still pending or went
    // with the frame.
    fake.http.respondTo("/app_ads_list.php", "ads_flash=AD&thelink=x");
    EXPECT_EQ(screen->child("advert"), nullptr);

    // Going back to frame 1 runs begin() again, which puts a new request and slot in place. The
    // second remove() finds nothing left to remove and must do no harm.
    screen->gotoAndStop(1);
    screen->advert.remove();
    screen->advert.remove();
    fake.http.respondTo("/app_ads_list.php", "ads_flash=AD&thelink=x");
    EXPECT_EQ(screen->child("advert"), nullptr)
        << "removed on the same frame: the late reply must not bring it back";
    EXPECT_TRUE(fake.pictures.requested().empty());
    EXPECT_EQ(fake.http.countSentTo("/app_ads_list_points.php"), 0u);
    EXPECT_EQ(screen->shownCalls, 0);
}

TEST_F(AdPlacementTest, beginningAgainOnTheSameFrameKeepsTheSlotAndShowsOnlyTheNewestReply) {
    auto* screen = startWith(ads::rows::hubMenu());
    // The frame action has already sent one request, so this makes two, oldest first. They are
    // answered in that order to show that the first is ignored even though its reply comes in
    // first.
    screen->advert.begin();
    const auto pending = fake.http.pending();
    ASSERT_EQ(pending.size(), 2u);
    ASSERT_NE(screen->advert.area(), nullptr) << "the slot is still there";
    ASSERT_TRUE(fake.http.respond(pending[0].id, "ads_flash=OLD&thelink=x"));
    EXPECT_FALSE(screen->advert.isShowingAdvert()) << "the earlier request was superseded";
    ASSERT_TRUE(fake.http.respond(pending[1].id, "ads_flash=NEW&thelink=x"));
    EXPECT_TRUE(screen->advert.isShowingAdvert());
    EXPECT_EQ(screen->advert.advertName(), "NEW");
    // The list is exact: the superseded OLD must not even have had its picture fetched.
    EXPECT_EQ(fake.pictures.requested(), std::vector<std::string>{"http://ads.test/app_ads/NEW"});
}

TEST_F(AdPlacementTest, clickReportAfterALogoutCarriesZero) {
    auto* screen = startWith(ads::rows::hubMenu());
    fake.http.respondTo("/app_ads_list.php", "ads_flash=AD&thelink=x");
    // The login changes between showing and tap. A report with "0" means the value is read at the
    // tap and not kept from begin().
    fake.protectedStore.write("googleID", "0");
    ASSERT_TRUE(tap(screen->advert.area().get()));
    EXPECT_EQ(fake.http.sentTo("/app_ads_list_points.php").back().field("passemail"), "0");
}

} // namespace
