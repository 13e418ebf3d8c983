#include "LiveFixture.h"

#include "AppConfig.h"

#include <map>
#include <string>
#include <vector>

namespace {

using Fields = std::map<std::string, std::string>;

constexpr const char* kWithFlyer = "msg=ok&thefy=yes&timdayinfo=Friday%209pm&strid=77&stnam=summer&datetime="
                                   "Fri%209pm&all=summer-77&flyernm=flyers%2Fsummer.jpg";
constexpr const char* kWithoutFlyer =
    "msg=ok&thefy=no&timdayinfo=Friday%209pm&strid=77&stnam=summer&datetime="
    "Fri%209pm&all=summer-77&flyernm=";
constexpr const char* kAdvert =
    "msg=yes&breif=Ad&theurl=http%3A%2F%2Fadv.test&vidds=http%3A%2F%2Fv.test%2Fa.mp4&dur=1";

class LiveSectionTest : public LiveFixture {
protected:
    void openLive() {
        reachMenu();
        tap(std::string(kHub) + "/liv");
        ASSERT_EQ(hub().currentLabel(), "Live");
        ASSERT_NE(info(), nullptr);
    }
    std::string infoText(const std::string& name) { return textAt(std::string(kInfo) + "/" + name); }
    stage::PictureHolder* flyer() {
        return dynamic_cast<stage::PictureHolder*>(stage().findByPath(std::string(kInfo) + "/flyer"));
    }
};

TEST_F(LiveSectionTest, detailsAskForTheNextStreamOfTheArtist) {
    openLive();
    auto request = fake.http.pendingFor("/stream_info.php");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->url, "http://apps.test/stream_info.php");
    EXPECT_EQ(request->fields, (Fields{{"post_code", "stream_infoready"}, {"art_id", config::kArtistId}}));
    EXPECT_EQ(infoText("art_nam"), config::kArtistName);
    ASSERT_NE(flyer(), nullptr) << "an empty flyer holder is there at once";
    EXPECT_EQ(flyer()->x(), 35.1);
    EXPECT_EQ(flyer()->y(), -41.6);
}

TEST_F(LiveSectionTest, aStreamWithAFlyerIsChosenByTappingTheFlyer) {
    openLive();
    fake.http.respondTo("/stream_info.php", kWithFlyer);
    EXPECT_EQ(infoText("str_info"), "") << "with a flyer, timdayinfo is not shown";
    EXPECT_EQ(infoText("stream_nm"), "summer");
    EXPECT_EQ(infoText("date_time"), "Fri 9pm");
    EXPECT_EQ(infoText("all"), "summer-77");
    ASSERT_NE(flyer(), nullptr);
    EXPECT_EQ(flyer()->url(), "http://apps.test/flyers/summer.jpg");
    EXPECT_FALSE(stage().findByPath(std::string(kInfo) + "/flyno")->visible());
    tap(std::string(kInfo) + "/flyer");
    EXPECT_EQ(shared().get(identity::keys::Global_pid), "77");
    EXPECT_EQ(shared().get(identity::keys::Global_nam), "summer");
    ASSERT_EQ(info()->currentFrame(), 2);
    EXPECT_EQ(infoText("substream"), "View This Stream");
    EXPECT_NE(flyer(), nullptr) << "the flyer stays under the offer";
    tap(std::string(kInfo) + "/sbut");
    EXPECT_EQ(info()->currentFrame(), 3);
    EXPECT_EQ(flyer(), nullptr);
}

TEST_F(LiveSectionTest, aStreamWithoutAFlyerShowsItsTimesAndIsChosenWithFlyno) {
    openLive();
    fake.http.respondTo("/stream_info.php", kWithoutFlyer);
    EXPECT_EQ(infoText("str_info"), "Friday 9pm");
    EXPECT_TRUE(fake.pictures.requested().empty() ||
                fake.pictures.requested().back().find("/flyers/") == std::string::npos);
    tap(std::string(kInfo) + "/flyno");
    EXPECT_EQ(shared().get(identity::keys::Global_nam), "summer");
    EXPECT_EQ(info()->currentFrame(), 2);
    tap(std::string(kInfo) + "/bbc");
    EXPECT_EQ(hub().currentFrame(), 1);
}

TEST_F(LiveSectionTest, noScheduledStreamGoesStraightToTheAdvertAndThenTheChannel) {
    openLive();
    fake.http.respondTo("/stream_info.php", "msg=no&stnam=ignored");
    ASSERT_EQ(info()->currentFrame(), 4);
    EXPECT_EQ(flyer(), nullptr);
    fake.http.respondTo("/ads_video.php", kAdvert);
    fake.clock.advance(1000);
    EXPECT_EQ(info()->currentFrame(), 5);
    EXPECT_NE(channel(), nullptr);
}

TEST_F(LiveSectionTest, noStreamAndNoAdvertStaysOnTheDetailsInsteadOfAlternating) {
    openLive();
    fake.http.respondTo("/stream_info.php", "msg=no");
    ASSERT_EQ(info()->currentFrame(), 4);
    fake.http.respondTo("/ads_video.php", "msg=");
    ASSERT_EQ(info()->currentFrame(), 1);
    fake.http.respondTo("/stream_info.php", "msg=no");
    EXPECT_EQ(info()->currentFrame(), 1);
    EXPECT_EQ(infoText("no_stream"), "No stream is scheduled right now.");
    EXPECT_EQ(fake.http.countSentTo("/ads_video.php"), 1u);
    tap(std::string(kInfo) + "/livv");
    EXPECT_EQ(info()->currentFrame(), 4) << "the fan can still ask for the channel";
    fake.http.respondTo("/ads_video.php", "msg=");
    tap(std::string(kInfo) + "/bigg");
    EXPECT_EQ(hub().currentFrame(), 1);
}

TEST_F(LiveSectionTest, withAStreamScheduledNoAdvertReturnsToTheDetails) {
    openLive();
    fake.http.respondTo("/stream_info.php", kWithFlyer);
    tap(std::string(kInfo) + "/livv");
    ASSERT_EQ(info()->currentFrame(), 4);
    fake.http.respondTo("/ads_video.php", "msg=");
    ASSERT_EQ(info()->currentFrame(), 1);
    fake.http.respondTo("/stream_info.php", kWithFlyer);
    EXPECT_EQ(infoText("stream_nm"), "summer");
}

TEST_F(LiveSectionTest, theAdvertsBackButtonLeavesTheSection) {
    openLive();
    tap(std::string(kInfo) + "/livv");
    fake.http.respondTo("/ads_video.php", kAdvert);
    tap(std::string(kInfo) + "/adback");
    EXPECT_EQ(hub().currentFrame(), 1);
}

class StreamViewTest : public LiveSectionTest {
protected:
    void chooseAndView() {
        openLive();
        fake.http.respondTo("/stream_info.php", kWithFlyer);
        tap(std::string(kInfo) + "/flyer");
        tap(std::string(kInfo) + "/sbut");
        ASSERT_NE(view(), nullptr);
    }
};

TEST_F(StreamViewTest, anInAppStreamRunsTheAdvertThenCountsTheViewBeforeThePlayerConnects) {
    chooseAndView();
    auto check = fake.http.pendingFor("/stream_info.php");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->fields, (Fields{{"post_code", "stream_infoready2"}, {"art_id", config::kArtistId}}));
    fake.http.respondTo("/stream_info.php", "msg=&all=summer-77");
    ASSERT_EQ(view()->currentFrame(), 2);
    fake.http.respondTo("/ads_video.php", kAdvert);
    fake.clock.advance(1000);
    ASSERT_EQ(view()->currentFrame(), 3);
    const auto counts = fake.http.sentTo("/stream_info.php");
    ASSERT_EQ(counts.back().fields,
              (Fields{{"post_code", "add_count"}, {"artid", config::kArtistId}, {"stream", "77"}}));
    ASSERT_NE(streamPlayer(), nullptr);
    EXPECT_EQ(fake.liveStreams.latest(), nullptr) << "counted before the player connects";
}

TEST_F(StreamViewTest, addCountGoesOutEachTimeTheWatchingFrameShows) {
    chooseAndView();
    auto countsSent = [&] {
        std::size_t n = 0;
        for (const auto& r : fake.http.sentTo("/stream_info.php")) {
            n += r.fields.at("post_code") == "add_count";
        }
        return n;
    };
    for (std::size_t visit = 1; visit <= 2; ++visit) {
        view()->gotoAndStop(3);
        EXPECT_EQ(countsSent(), visit);
        view()->gotoAndStop(2);
    }
}

TEST_F(StreamViewTest, aStreamWatchedOnTheWebOpensItsMemberPageAndShowsNoAdvert) {
    for (const char* msg : {"web", "0", "no"}) {
        SCOPED_TRACE(msg);
        chooseAndView();
        fake.http.respondTo("/stream_info.php", std::string("msg=") + msg + "&all=summer-77");
        EXPECT_EQ(view()->currentFrame(), 1);
        ASSERT_FALSE(fake.browser.urls().empty());
        const std::string url = fake.browser.urls().back();
        EXPECT_EQ(url.rfind("http://network.test/out_login.php?mem=", 0), 0u) << url;
        EXPECT_EQ(url.substr(url.size() - std::string("*summer-77*view").size()), "*summer-77*view") << url;
        EXPECT_FALSE(fake.http.pendingFor("/ads_video.php"));
        app.reset();
    }
}

TEST_F(StreamViewTest, withoutAnAdvertTheStreamFollowsAtOnce) {
    chooseAndView();
    fake.http.respondTo("/stream_info.php", "msg=&all=summer-77");
    fake.http.respondTo("/ads_video.php", "msg=");
    EXPECT_EQ(view()->currentFrame(), 3);
}

TEST_F(StreamViewTest, backBeforeTheCheckAnswersLeavesTheSectionAndStopsSound) {
    chooseAndView();
    const int stops = fake.sound.stopCount();
    tap(std::string(kView) + "/adback");
    EXPECT_EQ(fake.sound.stopCount(), stops + 1);
    EXPECT_EQ(hub().currentFrame(), 1);
    EXPECT_FALSE(fake.http.respondTo("/stream_info.php", "msg=&all=x") && info() != nullptr);
}

} // namespace
