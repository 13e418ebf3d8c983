/*
 * Runs the app's root against fake hosts, clock, browser and stores, and checks what it shows and
 * what it sends. A test launches, answers a waiting request by its path, taps a clip or moves the
 * clock, then reads labels, texts, shared values and recorded requests. Order matters: a stored
 * credential has to be there before the launch, and the login reply comes before the start frame.
 * The second fixture lets requests wait or fail and follows the notice that tells of it.
 */
#include "../app/AppFixture.h"

#include "AppConfig.h"
#include "shell/ThemeBackground.h"

#include <string>
#include <vector>

namespace {

class AppRootTest : public AppFixture {
protected:
    // The credential is written first, since the automatic login at launch uses it; the all_good
    // reply then moves the root to start. An ASSERT that fails in here returns from this helper
    // and not from the calling test.
    void reachStart() {
        fake.protectedStore.write("googleID", "fan@example.com*pw*demo01");
        launch();
        fake.http.respondTo("/art_login_back.php", "return_msg=all_good&memid=5");
        ASSERT_EQ(root().currentLabel(), "start");
    }
};

TEST_F(AppRootTest, launchCopiesTheIdentityAndAsksForThemeAndNotice) {
    launch();
    EXPECT_EQ(shared().get(identity::keys::GlobalUsername), config::kAlbumName);
    EXPECT_EQ(shared().get(identity::keys::GlobalUsername2), config::kArtistName);
    EXPECT_EQ(shared().get(identity::keys::GlobalUsername3), config::kArtistId);
    EXPECT_EQ(shared().get(identity::keys::GlobalUsername_3), config::kArtistId);
    auto theme = fake.http.pendingFor("/my_app_color.php");
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->fields,
              (std::map<std::string, std::string>{{"parse_var", "color"}, {"other", config::kArtistId}}));
    auto notice = fake.http.pendingFor("/company_copyright.php");
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->fields, (std::map<std::string, std::string>{{"post_code", "newyear"}}));
}

TEST_F(AppRootTest, themeReplyStopsTheBackgroundOnItsFrame) {
    launch();
    auto* background = dynamic_cast<shell::ThemeBackground*>(clipAt("AppRoot/myBG"));
    ASSERT_NE(background, nullptr);
    EXPECT_TRUE(background->isLooping()) << "it loops until a theme is set";
    fake.http.respondTo("/my_app_color.php", "ads_flash2=ready&appc=green");
    EXPECT_EQ(background->currentLabel(), "green");
    EXPECT_FALSE(background->isLooping());
    // A loop still running would also rest on its frame for a second or more, so time has to pass
    // before a standing label proves anything.
    fake.clock.advance(5000);
    EXPECT_EQ(background->currentLabel(), "green");
    EXPECT_EQ(textAt("AppRoot/coltex_txt"), "green");
}

TEST_F(AppRootTest, unknownOrRefusedThemeLeavesTheBackgroundLooping) {
    // Each reply fails on one point alone: the first is ready but names no known theme, the second
    // names green but is not ready.
    for (const char* reply : {"ads_flash2=ready&appc=purple", "ads_flash2=no&appc=green"}) {
        launch();
        fake.http.respondTo("/my_app_color.php", reply);
        auto* background = dynamic_cast<shell::ThemeBackground*>(clipAt("AppRoot/myBG"));
        ASSERT_NE(background, nullptr);
        EXPECT_TRUE(background->isLooping()) << reply;
    }
}

// More than three flashes a second can set off a seizure: the loop holds each theme a second at least.
TEST_F(AppRootTest, theLoopingBackgroundHoldsEveryFrameForASecond) {
    launch();
    stage::Clip* background = clipAt("AppRoot/myBG");
    ASSERT_NE(background, nullptr);
    // Sampled every millisecond, so that a change is seen when it happens, not at the next frame.
    const int stepMs = 1;
    std::vector<std::int64_t> changesAtMs;
    // Starts with the frame shown at launch, so it is one entry longer than changesAtMs:
    // changesAtMs[0] is the moment frames[1] appeared.
    std::vector<int> frames = {background->currentFrame()};
    for (int elapsedMs = stepMs; elapsedMs <= 6000; elapsedMs += stepMs) {
        fake.clock.advance(stepMs);
        if (background->currentFrame() != frames.back()) {
            changesAtMs.push_back(elapsedMs);
            frames.push_back(background->currentFrame());
        }
    }
    // Four changes give frames five entries, which is what makes the read of frames[4] below
    // valid; fewer end the test here.
    ASSERT_GE(changesAtMs.size(), 4u) << "it still loops";
    EXPECT_EQ(frames.front(), 1);
    EXPECT_EQ(frames[4], 1) << "round all four themes and back";
    for (std::size_t i = 1; i < changesAtMs.size(); ++i) {
        EXPECT_GE(changesAtMs[i] - changesAtMs[i - 1], shell::ThemeBackground::kHoldMs) << "change " << i;
    }
    // The first hold has no earlier change to be measured from, so it is taken from the launch,
    // where elapsedMs is 0.
    EXPECT_GE(changesAtMs.front(), shell::ThemeBackground::kHoldMs);
}

TEST_F(AppRootTest, companyNoticeOpensItsPageOnlyOnceItArrived) {
    launch();
    const std::string layoutText = textAt("AppRoot/comp");
    tap("AppRoot/comp");
    EXPECT_TRUE(fake.browser.opened().empty());
    fake.http.respondTo("/company_copyright.php",
                        "ads_flash=ready&cW=%C2%A9+2026+Demo+Co&thesite=http%3A%2F%2Fco.test");
    EXPECT_EQ(textAt("AppRoot/comp"), "\xC2\xA9 2026 Demo Co");
    tap("AppRoot/comp");
    EXPECT_EQ(fake.browser.urls(), (std::vector<std::string>{"http://co.test"}));
    EXPECT_FALSE(layoutText.empty());
}

TEST_F(AppRootTest, startStartsAnalyticsAndStoresTheSubscriber) {
    reachStart();
    EXPECT_EQ(fake.analytics.propertyId(), config::kAnalyticsPropertyId);
    auto request = fake.http.pendingFor("/get_swf2.php");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->fields,
              (std::map<std::string, std::string>{{"parse_var", "swfff5"}, {"app_id", config::kArtistId}}));
    fake.http.respondTo("/get_swf2.php",
                        "ads_flash=ready&subid=3&subnam=Sub&sub_email=s%40x.test&sub_State=CA"
                        "&alertcode=A1");
    EXPECT_EQ(shared().get(identity::keys::Global_sid), "3");
    EXPECT_EQ(shared().get(identity::keys::Global_subnam), "Sub");
    EXPECT_EQ(shared().get(identity::keys::Global_subemal), "s@x.test");
    EXPECT_EQ(shared().get(identity::keys::Global_subeState), "CA");
    EXPECT_EQ(shared().get(identity::keys::Global_sub_GOOGLE_ALERT), "A1");
}

TEST_F(AppRootTest, exitDrawerOpensClosesAndLeadsToExit) {
    reachStart();
    auto* drawer = clipAt("AppRoot/ext");
    ASSERT_NE(drawer, nullptr);
    tap("AppRoot/ext/lnbtn");
    EXPECT_EQ(fake.analytics.pageViews(), (std::vector<std::string>{"/background"}));
    fake.clock.advance(1000);
    // A second of frames is ample for either move, so the drawer stands at its stop when read:
    // frame 9 when opened, 17 once closed.
    EXPECT_EQ(drawer->currentFrame(), 9);
    tap("AppRoot/ext/ext");
    fake.clock.advance(1000);
    EXPECT_EQ(drawer->currentFrame(), 17);
    tap("AppRoot/ext/lnbtn");
    fake.clock.advance(1000);
    tap("AppRoot/ext/ebtn");
    EXPECT_EQ(root().currentLabel(), "exit");
    // lnbtn, ext, lnbtn again and ebtn: four taps, four views.
    EXPECT_EQ(fake.analytics.pageViews().size(), 4u) << "every tap on the drawer is a page view";
}

TEST_F(AppRootTest, alertResetNoticeShowsOnlyForNotReadyAndEndsTheRun) {
    reachStart();
    auto* notice = clipAt("AppRoot/AlertResetNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(fake.http.sentTo("/alert_notif_reset.php").front().fields,
              (std::map<std::string, std::string>{{"parse_var", "alert_check"}}));
    fake.http.respondTo("/alert_notif_reset.php", "thememid=ready");
    EXPECT_EQ(notice->currentFrame(), 1);

    // The credential is still in the fake store, so this launch logs in by itself too; the clip is
    // looked up again because the earlier pointer belongs to the first launch.
    launch();
    fake.http.respondTo("/art_login_back.php", "return_msg=all_good&memid=5");
    notice = clipAt("AppRoot/AlertResetNotice");
    fake.http.respondTo("/alert_notif_reset.php", "thememid=not+ready");
    fake.clock.advance(1000);
    EXPECT_EQ(notice->currentFrame(), 6);
    tap("AppRoot/AlertResetNotice/res");
    EXPECT_EQ(root().currentLabel(), "exit");
}

} // namespace

namespace {

class ConnectionNoticeTest : public AppFixture {
protected:
    stage::Clip& notice() { return *clipAt("AppRoot/ConnectionNotice"); }
    void answerEverything() {
        for (const auto& request : fake.http.pending()) {
            fake.http.respond(request.id, "status=ok");
        }
    }
};

TEST_F(ConnectionNoticeTest, spinnerAfterAWaitBannerFromATransportFailureToTheNextSuccess) {
    launch();
    ASSERT_FALSE(fake.http.pending().empty()) << "launch asks the hosts";
    EXPECT_EQ(notice().currentLabel(), "quiet");
    fake.clock.advance(399);
    EXPECT_EQ(notice().currentLabel(), "quiet") << "a quick reply shows no spinner";
    // 399 and then 401 ms after the launch stand on either side of the 400 ms mark, so the
    // spinner's delay is pinned to within two milliseconds.
    fake.clock.advance(2);
    EXPECT_EQ(notice().currentLabel(), "waiting");

    // The other launch requests are still waiting, which is why the label joins both states and
    // not just unreachable.
    ASSERT_TRUE(fake.http.failTo("/my_app_color.php"));
    EXPECT_EQ(notice().currentLabel(), "unreachable_waiting");
    EXPECT_EQ(textAt("AppRoot/ConnectionNotice/banner"), "Can't reach the server");
    answerEverything();
    EXPECT_EQ(fake.http.countSentTo("/my_app_color.php"), 2u)
        << "the theme is asked again with the hosts back";
    // Two rounds are needed: the first success sends the theme request again, and that one still
    // waits for its answer.
    answerEverything();
    EXPECT_EQ(notice().currentLabel(), "quiet") << "the next success ends the banner";

    // An HTTP error status is a failure of the transport as well; a request answered in time shows nothing
    // but the banner.
    tap("AppRoot/MemberScreen/log_btn");
    // The status decides here, not the body; with nothing else waiting, the label lacks the
    // waiting part.
    ASSERT_TRUE(fake.http.respondTo("/info_for_app.php", "oops", 503));
    EXPECT_EQ(notice().currentLabel(), "unreachable");
    tap("AppRoot/MemberScreen/exx");
    ASSERT_FALSE(fake.http.pending().empty()) << "the welcome frame asks again";
    answerEverything();
    EXPECT_EQ(notice().currentLabel(), "quiet");
}

} // namespace
