/*
 * Walks the hub through its labelled frames and checks the requests, adverts, browser pages and
 * texts they bring. A test gets to the menu through reachMenu(), then moves by tapping a control
 * or by sending the clip to a frame label. Requests wait in the fake host until they are answered,
 * so a reply can be made to come late, to fail or to stay away. The name in an advert's reply runs
 * on through the text, the picture's address and the impression and click reports. Shared values
 * feed the menu's texts, and the position texts feed the advert request sent at the next return.
 */
#include "../app/AppFixture.h"

#include "AppConfig.h"
#include "ads/DevicePosition.h"
#include "net/ServiceClient.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using Fields = std::map<std::string, std::string>;

const std::string kHub = "AppRoot/HubScreen";
const std::string kCredential = "fan@example.com*pw*demo01";

class HubScreenTest : public AppFixture {
protected:
    // Launches with a stored member, whose automatic login hands over to the hub's menu.
    void reachMenu() {
        fake.protectedStore.write("googleID", kCredential);
        launch();
        fake.http.respondTo("/art_login_back.php", "return_msg=all_good&memid=5");
        ASSERT_EQ(root().currentLabel(), "start");
        // hub() dereferences what hubClip() finds, so the clip has to be shown to exist before the
        // label is read.
        ASSERT_NE(hubClip(), nullptr);
        ASSERT_EQ(hub().currentLabel(), "menu");
    }
    stage::Clip* hubClip() { return clipAt(kHub); }
    stage::Clip& hub() { return *hubClip(); }
    stage::DisplayObject* advert() { return stage().findByPath(kHub + "/advert"); }
    // Answers the newest menu advert request.
    void answerMenuAdvert(const std::string& body = "ads_flash=menu1&thelink=http%3A%2F%2Fadv.test") {
        // Menus left without an answer keep their requests waiting. The loop takes the list to run
        // from oldest to newest, so the last match is the one for the menu now shown; answering an
        // older one would test a late reply instead.
        std::optional<fake::SentRequest> newest;
        for (const auto& request : fake.http.pending()) {
            if (request.path() == "/app_ads_list.php") {
                newest = request;
            }
        }
        ASSERT_TRUE(newest);
        fake.http.respond(newest->id, body);
    }
    // Goes straight to the frame label, so a test need not know the back button of the frame it is
    // on.
    void backToMenu() { hub().gotoAndStop("menu"); }
};

TEST_F(HubScreenTest, aPictureThatCouldNotBeFetchedIsFetchedAgainOnceTheHostsAreBack) {
    reachMenu();
    answerMenuAdvert();
    const std::string picture = "http://ads.test/app_ads/menu1";
    ASSERT_TRUE(fake.pictures.fail(picture));
    ASSERT_TRUE(fake.http.failTo("/app_ads_list_points.php")); // the hosts are away
    fake.clock.advance(1000);
    // A success on an unrelated request is what tells the app that the hosts are back; the picture
    // is then asked for a second time, hence the count of 2.
    ASSERT_TRUE(fake.http.respondTo("/company_copyright.php", "ads_flash=ready"));
    EXPECT_EQ(std::count(fake.pictures.requested().begin(), fake.pictures.requested().end(), picture), 2);
    ASSERT_TRUE(fake.pictures.complete(picture));
    auto* holder = dynamic_cast<stage::PictureHolder*>(advert());
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->isLoaded());

    // A picture that came is not fetched again at a later return.
    root().provided<net::ServiceClient>()->whenHostsBack({}, {}, true);
    fake.clock.advance(1000);
    ASSERT_TRUE(fake.http.respondTo("/company_copyright.php", "ads_flash=ready"));
    EXPECT_EQ(std::count(fake.pictures.requested().begin(), fake.pictures.requested().end(), picture), 2);
}

TEST_F(HubScreenTest, menuAdvertCarriesTheTextsAsTheyStoodAndReportsItsImpression) {
    reachMenu();
    auto request = fake.http.pendingFor("/app_ads_list.php");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->fields, (Fields{{"requester", "ads"},
                                       {"artistname", ""},
                                       {"lat", ""},
                                       {"lon", ""},
                                       {"Apptype", "Art"},
                                       {"Page", "p1_menu"}}))
        << "the first request goes before the menu fills art_nam";
    ASSERT_NE(advert(), nullptr) << "the advert's area is on the menu at once";
    answerMenuAdvert();
    EXPECT_EQ(textAt(kHub + "/adtext"), "menu1");
    EXPECT_EQ(fake.pictures.requested(), std::vector<std::string>{"http://ads.test/app_ads/menu1"});
    // Impression and click go to the same address and differ in their fields: front() is the
    // impression, sent when the advert arrived, and back(), after the tap, is the click.
    EXPECT_EQ(fake.http.sentTo("/app_ads_list_points.php").front().fields,
              (Fields{{"parse_var", "impress"}, {"ad_name", "menu1"}}));
    tap(kHub + "/advert");
    EXPECT_EQ(fake.http.sentTo("/app_ads_list_points.php").back().fields,
              (Fields{{"post_code", "point"},
                      {"ad_name", "menu1"},
                      {"artistname", config::kArtistName},
                      {"Apptype", "Art"},
                      {"passemail", kCredential}}));
    EXPECT_EQ(fake.browser.urls().back(), "http://adv.test");
}

TEST_F(HubScreenTest, everyMenuControlButMerchRemovesTheAdvertAndMoves) {
    reachMenu();
    // Pairs of a control's name and the frame label it leads to; the two can differ, as bio2 leads
    // to bio. Nine controls, with and without an answered advert, make 18 taps.
    const std::vector<std::pair<std::string, std::string>> controls = {
        {"vid", "vid"},         {"liv", "Live"},        {"photo", "photos"},  {"bio2", "bio"},
        {"artist", "app"},      {"radio_btn", "radio"}, {"order", "appinfo"}, {"gallery_btn", "gallery"},
        {"about_btn", "about"},
    };
    for (const auto& [control, destination] : controls) {
        // The advert's area is on the menu before its reply, so it has to go in both cases. The
        // false round also leaves a request waiting, which answerMenuAdvert() passes over next
        // time.
        for (bool advertArrived : {true, false}) {
            backToMenu();
            if (advertArrived) {
                answerMenuAdvert();
                ASSERT_NE(advert(), nullptr);
            }
            tap(kHub + "/" + control);
            EXPECT_EQ(hub().currentLabel(), destination) << control;
            EXPECT_EQ(advert(), nullptr) << control;
        }
    }
}

TEST_F(HubScreenTest, menuAdvertArrivingAfterTheFanLeftShowsNothing) {
    reachMenu();
    tap(kHub + "/bio2");
    const auto picturesBefore = fake.pictures.requested().size();
    answerMenuAdvert();
    EXPECT_EQ(advert(), nullptr);
    EXPECT_EQ(fake.pictures.requested().size(), picturesBefore);
    EXPECT_EQ(fake.http.countSentTo("/app_ads_list_points.php"), 0u);
}

TEST_F(HubScreenTest, merchLeavesTheMenuAndItsAdvertInPlace) {
    reachMenu();
    answerMenuAdvert();
    tap(kHub + "/merch_cov");
    EXPECT_EQ(hub().currentLabel(), "menu");
    EXPECT_NE(advert(), nullptr);
    // The @ and the stars inside the credential are escaped, while the star that joins merch to it
    // stays plain, so the joining star can be told from the others.
    EXPECT_EQ(fake.browser.urls().back(),
              "http://network.test/out_login_merch.php?mem=fan%40example.com%2Apw%2Ademo01*merch");
}

TEST_F(HubScreenTest, openingTheListDrawerRemovesTheAdvertAndTheDrawerLeadsOn) {
    reachMenu();
    answerMenuAdvert();
    tap(kHub + "/chang/chag_btn");
    // The advert goes at the tap, before the drawer has played open; the second that follows is
    // for the drawer.
    EXPECT_EQ(advert(), nullptr);
    fake.clock.advance(1000);
    EXPECT_EQ(clipAt(kHub + "/chang")->currentLabel(), "open");
    tap(kHub + "/chang/my_list");
    EXPECT_EQ(hub().currentLabel(), "list");
    for (const auto& [button, label] :
         std::vector<std::pair<std::string, std::string>>{{"art_list", "music"}, {"closs", "music_back"}}) {
        // Both buttons leave the menu, so the drawer has to be opened afresh for the next one.
        backToMenu();
        tap(kHub + "/chang/chag_btn");
        fake.clock.advance(1000);
        tap(kHub + "/chang/" + button);
        EXPECT_EQ(hub().currentLabel(), label);
    }
    backToMenu();
    tap(kHub + "/vid");
    EXPECT_EQ(hub().currentLabel(), "vid") << "section buttons work after the drawer";
}

TEST_F(HubScreenTest, everyReturnToTheMenuAsksAgainAndRefreshesTheSharedCopies) {
    reachMenu();
    EXPECT_EQ(shared().get(identity::keys::GlobalUsername_A), config::kAlbumName);
    EXPECT_EQ(shared().get(identity::keys::GlobalUsername2_A), config::kArtistName);
    EXPECT_EQ(shared().get(identity::keys::GlobalUsername3_A), config::kArtistId);
    // The launch fills the plain keys and the menu copies them to the _A keys. Changing a source
    // after the first showing makes the order on return visible: the advert request still carries
    // the old name, while the copy and the title carry Renamed.
    shared().set(identity::keys::GlobalUsername2, "Renamed");
    tap(kHub + "/bio2");
    tap(kHub + "/bicc");
    EXPECT_EQ(fake.http.countSentTo("/app_ads_list.php"), 2u);
    EXPECT_EQ(fake.http.sentTo("/app_ads_list.php").back().field("artistname"), config::kArtistName)
        << "the request goes before the copies are refreshed";
    EXPECT_EQ(shared().get(identity::keys::GlobalUsername2_A), "Renamed");
    EXPECT_EQ(textAt(kHub + "/ticker/roll_txt"), "Renamed") << "the title rolls the artist name";
}

TEST_F(HubScreenTest, deviceUpdatesFillThePositionAndAreReportedWhateverFrameIsShown) {
    reachMenu();
    EXPECT_EQ(fake.position.lastIntervalMs(), 50);
    fake.position.deliver(-33.865143, 151.2093);
    EXPECT_EQ(fake.http.sentTo("/getmygeo.php").back().fields,
              (Fields{{"requester", "geo"}, {"latt", "-33.865143"}, {"lonn", "151.2093"}}));
    tap(kHub + "/radio_btn");
    // A small value tells whether numbers are written out: 1e-7 must go as 0.0000001 and not in
    // exponent form. It is delivered on the radio frame, so the report cannot depend on the menu
    // being shown.
    fake.position.deliver(0.1, 1e-7);
    EXPECT_EQ(fake.http.sentTo("/getmygeo.php").back().field("lonn"), "0.0000001");
    tap(kHub + "/back_rad");
    // One subscription, not two: with both alive, a single fix could be reported twice.
    EXPECT_EQ(fake.position.activeSubscriptions(), 1u) << "a new showing replaces the subscription";
    EXPECT_EQ(fake.http.sentTo("/app_ads_list.php").back().field("lat"), "0.1");
    EXPECT_EQ(fake.http.sentTo("/app_ads_list.php").back().field("lon"), "0.0000001");
}

TEST_F(HubScreenTest, deviceWithoutPositionSendsNoReport) {
    // Set before the launch, as the hub subscribes when it is first shown.
    fake.position.setOffersUpdates(false);
    reachMenu();
    fake.position.deliver(1, 2);
    backToMenu();
    // The count of zero holds just for the menu: the gallery and video frames ask the host for a
    // position at this same address.
    EXPECT_EQ(fake.http.countSentTo("/getmygeo.php"), 0u);
}

TEST_F(HubScreenTest, radioButtonRecordsThePageViewAndItsBackSilencesTheApp) {
    reachMenu();
    const auto viewsBefore = fake.analytics.pageViews().size();
    tap(kHub + "/radio_btn");
    ASSERT_EQ(fake.analytics.pageViews().size(), viewsBefore + 1);
    EXPECT_EQ(fake.analytics.pageViews().back(), "/myBG");
    tap(kHub + "/back_rad");
    EXPECT_EQ(fake.sound.stopCount(), 1);
    EXPECT_EQ(hub().currentLabel(), "menu");
}

TEST_F(HubScreenTest, hostPositionOnFrameTwoFillsThePosition) {
    reachMenu();
    hub().gotoAndStop("gallery");
    auto request = fake.http.pendingFor("/getmygeo.php");
    ASSERT_TRUE(request);
    // The field tells this request from the device's own report, which goes to the same address
    // with requester=geo.
    EXPECT_EQ(request->fields, (Fields{{"post_code", "getgeo"}}));
    fake.http.respondTo("/getmygeo.php", "replyMsg=success&LAT=48.85&LON=2.35");
    EXPECT_EQ(textAt(kHub + "/lat"), "48.85");
    EXPECT_EQ(textAt(kHub + "/lon"), "2.35");
}

TEST_F(HubScreenTest, biographyShowsOnlyAReadyReply) {
    reachMenu();
    tap(kHub + "/bio2");
    EXPECT_EQ(fake.http.pendingFor("/get_bio_parse.php")->fields,
              (Fields{{"parse_var", "thebio"}, {"other", config::kArtistId}}));
    // The text is in the reply, but app_info is not ready, so the field has to stay empty.
    fake.http.respondTo("/get_bio_parse.php", "app_info=no&bio=Nope");
    EXPECT_EQ(textAt(kHub + "/bio"), "");
    tap(kHub + "/bicc");
    tap(kHub + "/bio2");
    fake.http.respondTo("/get_bio_parse.php", "app_info=ready&bio=Born+by+the+sea.");
    EXPECT_EQ(textAt(kHub + "/bio"), "Born by the sea.");
}

TEST_F(HubScreenTest, brandFrameShowsTheBrandOrTheProblemText) {
    reachMenu();
    hub().gotoAndStop("app");
    EXPECT_EQ(fake.http.pendingFor("/artist_rep_code.php")->fields,
              (Fields{{"parse_var", "getbio"}, {"other_id", config::kArtistId}}));
    tap(kHub + "/web");
    EXPECT_TRUE(fake.browser.opened().empty()) << "no page before the reply";
    fake.http.respondTo("/artist_rep_code.php",
                        "ads_flash=ready&bran=Moon+Co&theurl=http%3A%2F%2Fbrand.test");
    EXPECT_EQ(textAt(kHub + "/bran_bio"), "Moon Co");
    tap(kHub + "/web");
    EXPECT_EQ(fake.browser.urls(), std::vector<std::string>{"http://brand.test"});
    tap(kHub + "/back22");
    hub().gotoAndStop("app");
    // The brand name is in the reply, but without ads_flash=ready and a link, and the field shows
    // the problem text instead of it.
    fake.http.respondTo("/artist_rep_code.php", "bran=Moon+Co");
    EXPECT_EQ(textAt(kHub + "/bran_bio"), "thers was a problem ..please try again later");
}

TEST_F(HubScreenTest, videoAdvertOpensTheVideoPageOnceAtZeroAndStays) {
    reachMenu();
    hub().gotoAndStop("newvid");
    fake.http.respondTo("/ads_video.php",
                        "msg=yes&breif=Hi&theurl=http%3A%2F%2Fadv.test&vidds=http%3A%2F%2Fv.test%2F"
                        "a.mp4&dur=3");
    // dur=3 sets the count: 2 after one second, 0 after three. At zero the browser gets the app's
    // own video page, not the vidds address from the reply.
    fake.clock.advance(1000);
    EXPECT_EQ(textAt(kHub + "/long_txt"), "2");
    fake.clock.advance(2000);
    EXPECT_EQ(textAt(kHub + "/long_txt"), "0");
    ASSERT_EQ(fake.browser.opened().size(), 1u);
    EXPECT_EQ(fake.browser.opened()[0].url,
              std::string("http://apps.test/app_video.php?id=") + config::kArtistId);
    EXPECT_TRUE(fake.browser.opened()[0].newWindow);
    // Ten seconds past zero show that the page opens once and that neither the count nor the frame
    // moves on.
    fake.clock.advance(10000);
    EXPECT_EQ(hub().currentLabel(), "newvid");
    EXPECT_EQ(textAt(kHub + "/long_txt"), "0") << "never below zero";
    EXPECT_EQ(fake.browser.opened().size(), 1u);
    EXPECT_NE(stage().findByPath(kHub + "/myVideo_1"), nullptr) << "the advert stays until the back button";
    tap(kHub + "/adback");
    EXPECT_EQ(hub().currentLabel(), "menu");

    hub().gotoAndStop("newvid");
    fake.http.respondTo("/ads_video.php", "msg=");
    EXPECT_EQ(hub().currentLabel(), "menu") << "no advert: back to the menu";
}

TEST_F(HubScreenTest, theVideoPageShowsTheVideoBannerWithTheArtistIdClearOfTheOtherControls) {
    reachMenu();
    // The menu's own request goes to the same address as the banner's. Answering it and clearing
    // the record leaves the banner's as the one to be found below.
    answerMenuAdvert("ads_flash=");
    fake.http.forgetSent();
    hub().gotoAndStop("newvid");
    const std::string banner = kHub + "/VideoBanner";
    ASSERT_NE(clipAt(banner), nullptr) << "the video page places the banner";

    std::vector<fake::SentRequest> asked;
    // Places in the order of sending. If no position request is found, positionAt stays 0, which
    // cannot be greater than advertAt, so the check on the order fails then too.
    std::size_t advertAt = 0, positionAt = 0;
    for (std::size_t k = 0; k < fake.http.sent().size(); ++k) {
        const auto& request = fake.http.sent()[k];
        if (request.path() == "/app_ads_list.php") {
            asked.push_back(request);
            advertAt = k;
        } else if (request.path() == "/getmygeo.php" && request.field("post_code") == "getgeo") {
            // The device's reports share this address, so the path alone would not do.
            positionAt = k;
        }
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].url, "http://ads.test/app_ads_list.php");
    EXPECT_EQ(asked[0].fields, (Fields{{"requester", "ads"},
                                       {"artistname", config::kArtistId},
                                       {"lat", ""},
                                       {"lon", ""},
                                       {"Apptype", "Art"},
                                       {"Page", "Video"}}));
    EXPECT_GT(positionAt, advertAt) << "the host position is asked after the advert";
    ASSERT_TRUE(fake.http.respondTo("/getmygeo.php", "replyMsg=success&LAT=51.5&LON=-0.12"));
    EXPECT_EQ(textAt(banner + "/lat"), "51.5");

    ASSERT_TRUE(fake.http.respond(asked[0].id, "ads_flash=vid7&thelink=http%3A%2F%2Fadv.test%2Fv"));
    EXPECT_EQ(textAt(banner + "/adtext"), "vid7");
    EXPECT_EQ(fake.pictures.requested().back(), "http://ads.test/app_ads/vid7");
    const auto impressions = fake.http.sentTo("/app_ads_list_points.php");
    ASSERT_EQ(impressions.size(), 1u);
    EXPECT_EQ(impressions[0].fields, (Fields{{"parse_var", "impress"}, {"ad_name", "vid7"}}));

    // On screen, above the app's exit tab, and over nothing else the page shows.
    const stage::Rect shown = stage().findByPath(banner + "/advert")->globalBounds();
    EXPECT_NEAR(shown.x, 19.45, 1e-9);
    EXPECT_NEAR(shown.y, 596, 1e-9);
    // Strict comparisons, so boxes that merely touch do not count: one ending at x = 100 and one
    // starting there give 100 < 100, which is false.
    const auto overlaps = [](const stage::Rect& a, const stage::Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    for (const std::string& other : {kHub + "/myVideo_1", kHub + "/vidbtn", kHub + "/adback",
                                     kHub + "/long_unit", std::string("AppRoot/ext/lnbtn")}) {
        auto* object = stage().findByPath(other);
        ASSERT_NE(object, nullptr) << other;
        EXPECT_FALSE(overlaps(shown, object->globalBounds())) << "the banner crosses " << other;
    }

    tap(banner + "/advert");
    const auto clicks = fake.http.sentTo("/app_ads_list_points.php");
    ASSERT_EQ(clicks.size(), 2u);
    // Unlike the menu's click, this one carries the artist id in place of the name and no
    // passemail; the whole map is compared, so an added field fails the check.
    EXPECT_EQ(clicks[1].fields, (Fields{{"post_code", "point"},
                                        {"ad_name", "vid7"},
                                        {"artistname", config::kArtistId},
                                        {"Apptype", "Art"}}));
    EXPECT_EQ(fake.browser.urls().back(), "http://adv.test/v");
    tap(kHub + "/adback");
    EXPECT_EQ(stage().findByPath(banner), nullptr) << "the banner goes with its page";
}

TEST_F(HubScreenTest, photosFrameOpensThePhotosLogsOutAndShowsTheAlbumExitAdvert) {
    reachMenu();
    tap(kHub + "/photo");
    EXPECT_EQ(fake.browser.urls().back(),
              std::string("http://apps.test/the_app_photos.php?id=") + config::kArtistId + "*Nova%20Lark");
    auto exitRequest = fake.http.pendingFor("/app_artist_ads_big.php");
    ASSERT_TRUE(exitRequest);
    // The same request as the app's exit frame sends, but with Alb where that one has Art; the
    // click below keeps the same difference in Apptype.
    EXPECT_EQ(exitRequest->fields, (Fields{{"requester", "ads"},
                                           {"artistname", config::kArtistName},
                                           {"accessapp", "Alb"},
                                           {"Page", "Exit"},
                                           {"lat", ""},
                                           {"lon", ""}}));
    fake.http.respondTo("/logout_app.php", "replyMsg=success");
    EXPECT_EQ(fake.protectedStore.read("googleID"), "0");

    fake.http.respondTo("/app_artist_ads_big.php", "ads_flash=big1&thelink=http%3A%2F%2Fadv.test%2Fbig");
    EXPECT_EQ(textAt(kHub + "/adtext8"), "big1");
    EXPECT_EQ(fake.pictures.requested().back(), "http://ads.test/app_artist_ads/big1");
    tap(kHub + "/exit_advert");
    EXPECT_EQ(fake.http.sentTo("/app_artist_ads_big_points.php").back().fields,
              (Fields{{"post_code", "point"},
                      {"ad_name", "big1"},
                      {"artistname", config::kArtistName},
                      {"Apptype", "Alb"},
                      {"Page", "Exit"}}));
    EXPECT_EQ(fake.browser.urls().back(), "http://adv.test/big");
    // Twice the five seconds after which the exit frame quits the app.
    fake.clock.advance(10000);
    EXPECT_EQ(fake.lifecycle.quitCount(), 0) << "no countdown here";
    tap(kHub + "/bbg");
    EXPECT_EQ(hub().currentLabel(), "menu");
    EXPECT_EQ(stage().findByPath(kHub + "/exit_advert"), nullptr);
}

TEST_F(HubScreenTest, liveFrameOpensTheLivePageAndFrameSixteenHandsStraightOver) {
    reachMenu();
    hub().gotoAndStop("newLive");
    EXPECT_EQ(fake.browser.urls().back(),
              std::string("http://network.test/out_login.php?mem=fan%40example.com%2Apw%2A"
                          "demo01*Nova%20Lark*") +
                  config::kArtistId + "*live");
    tap(kHub + "/bbkkj");
    EXPECT_EQ(hub().currentLabel(), "menu");
    // The count so far, so that the frames after it can be judged by what they add: exactly one
    // request, for one new set-up of the menu.
    const auto requests = fake.http.countSentTo("/app_ads_list.php");
    hub().gotoAndStop("app");
    // The label read next is already menu: this frame moves on in the same call, without the clock
    // moving.
    hub().gotoAndStop("menu_again");
    EXPECT_EQ(hub().currentLabel(), "menu");
    EXPECT_EQ(fake.http.countSentTo("/app_ads_list.php"), requests + 1) << "the menu was set up again";
}

TEST_F(HubScreenTest, sectionFramesLeadBackToTheMenu) {
    reachMenu();
    // The video, live, album list, store, merch and program frames carry screens with their own ways back.
    for (const char* frame : {"about"}) {
        hub().gotoAndStop(frame);
        tap(kHub + "/sec_back");
        EXPECT_EQ(hub().currentLabel(), "menu") << frame;
    }
    // The album list has its own ways back.
    hub().gotoAndStop("list");
    tap(kHub + "/album_list/gob");
    EXPECT_EQ(hub().currentLabel(), "menu");
}

} // namespace

namespace {

TEST_F(HubScreenTest, artistButtonShowsTheBrandFrame) {
    reachMenu();
    // Other tests jump to this frame by its label; here the menu's button takes the fan there, and
    // the waiting request shows that the frame was set up.
    tap(kHub + "/artist");
    EXPECT_EQ(hub().currentLabel(), "app");
    EXPECT_TRUE(fake.http.pendingFor("/artist_rep_code.php"));
    tap(kHub + "/back22");
    EXPECT_EQ(hub().currentLabel(), "menu");
}

} // namespace

namespace {

// The menu's looping title reads its names once a pass: an idle menu wakes the app a few times a second at
// most, not on every frame, and a new name still shows within the pass.
TEST_F(HubScreenTest, theIdleMenuWakesTheAppOnlyForWhatIsDueAndItsTitleStillTakesANewName) {
    reachMenu();
    answerMenuAdvert();
    // With every reply in, no spinner waits: only the title plays.
    for (const auto& request : fake.http.pending()) {
        fake.http.respond(request.id, "");
    }
    // Five seconds for whatever the replies set off to settle, so that the measured stretch holds
    // the idle menu alone.
    fake.clock.advance(5'000);
    const std::uint64_t firings = fake.clock.firings();
    // Ten seconds with at most 25 firings is 2.5 a second, where a wake per frame would give 240.
    fake.clock.advance(10'000);
    // 240 frames went by; the title's passes and the menu's own second timers are what is left.
    EXPECT_LE(fake.clock.firings() - firings, 25u);
    // The name changes while the menu stays on show, without a return to set it up again; the
    // title has to take it up by itself within one second.
    shared().set(identity::keys::GlobalUsername2, "Nova Lark Live");
    fake.clock.advance(1'000);
    EXPECT_EQ(textAt(kHub + "/ticker/roll_txt"), "Nova Lark Live");
}

} // namespace
