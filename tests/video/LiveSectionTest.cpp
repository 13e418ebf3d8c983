/*
 * Drives the live section from the hub's menu through its screens: stream details, offer, advert,
 * channel, and the view screen's own check, advert and watching frames. Server replies pick the
 * next frame, taps choose a stream or go back, and the fake clock ends an advert. Choosing a
 * stream stores its id and name in the shared values, which the count request and the player's
 * stream name use later. The fixtures build on one another: section opened, stream chosen, then
 * either an escape case or a playing stream with its comment wall.
 */
#include "LiveFixture.h"

#include "AppConfig.h"
#include "video/StreamViewScreen.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Fields = std::map<std::string, std::string>;

constexpr const char* kWithFlyer = "msg=ok&thefy=yes&timdayinfo=Friday%209pm&strid=77&stnam=summer&datetime="
                                   "Fri%209pm&all=summer-77&flyernm=flyers%2Fsummer.jpg";
constexpr const char* kWithoutFlyer =
    "msg=ok&thefy=no&timdayinfo=Friday%209pm&strid=77&stnam=summer&datetime="
    "Fri%209pm&all=summer-77&flyernm=";
// dur=1 makes the advert last one second, so advancing 1000 ms ends it and not advancing leaves it
// on view.
constexpr const char* kAdvert =
    "msg=yes&breif=Ad&theurl=http%3A%2F%2Fadv.test&vidds=http%3A%2F%2Fv.test%2Fa.mp4&dur=1";

class LiveSectionTest : public LiveFixture {
protected:
    // Opens the section by its button and stops with the first /stream_info.php request
    // unanswered, so that the test chooses the reply.
    void openLive() {
        reachMenu();
        tap(std::string(kHub) + "/liv");
        ASSERT_EQ(hub().currentLabel(), "Live");
        ASSERT_NE(info(), nullptr);
    }
    std::string infoText(const std::string& name) { return textAt(std::string(kInfo) + "/" + name); }
    bool hintShown() {
        const stage::DisplayObject* hint = stage().findByPath(std::string(kInfo) + "/flyer_hint");
        return hint && hint->isShown();
    }
    // Null both when the holder is gone and when the object at the path is of another type.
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
    EXPECT_FALSE(hintShown()) << "no flyer yet";
    fake.http.respondTo("/stream_info.php", kWithFlyer);
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(infoText("str_info"), "") << "with a flyer, timdayinfo is not shown";
    EXPECT_EQ(infoText("stream_nm"), "summer");
    EXPECT_EQ(infoText("date_time"), "Fri 9pm");
    EXPECT_EQ(infoText("all"), "summer-77");
    ASSERT_NE(flyer(), nullptr);
    EXPECT_EQ(flyer()->url(), "http://apps.test/flyers/summer.jpg");
    EXPECT_FALSE(stage().findByPath(std::string(kInfo) + "/flyno")->visible());
    // Tapping the flyer does two things: it stores strid and stnam for the later screens, and it
    // moves the section on to the offer.
    tap(std::string(kInfo) + "/flyer");
    EXPECT_EQ(shared().get(identity::keys::Global_pid), "77");
    EXPECT_EQ(shared().get(identity::keys::Global_nam), "summer");
    ASSERT_EQ(info()->currentLabel(), "offer");
    EXPECT_EQ(infoText("substream"), "View This Stream");
    EXPECT_NE(flyer(), nullptr) << "the flyer stays under the offer";
    tap(std::string(kInfo) + "/sbut");
    EXPECT_EQ(info()->currentLabel(), "view");
    EXPECT_EQ(flyer(), nullptr);
}

TEST_F(LiveSectionTest, aStreamWithoutAFlyerShowsItsTimesAndIsChosenWithFlyno) {
    openLive();
    fake.http.respondTo("/stream_info.php", kWithoutFlyer);
    EXPECT_EQ(infoText("str_info"), "Friday 9pm");
    EXPECT_FALSE(hintShown()) << "no flyer to tap";
    // back() must not be called on an empty list, so emptiness is tested first. Other pictures may
    // have been asked for; the last one just must not be a flyer.
    EXPECT_TRUE(fake.pictures.requested().empty() ||
                fake.pictures.requested().back().find("/flyers/") == std::string::npos);
    tap(std::string(kInfo) + "/flyno");
    EXPECT_EQ(shared().get(identity::keys::Global_nam), "summer");
    EXPECT_EQ(info()->currentLabel(), "offer");
    tap(std::string(kInfo) + "/bbc");
    EXPECT_EQ(hub().currentLabel(), "menu");
}

// msg=no decides the way even with a stnam beside it: the section leaves the details for the
// advert and, when its one second is over, goes on to the channel.
TEST_F(LiveSectionTest, noScheduledStreamGoesStraightToTheAdvertAndThenTheChannel) {
    openLive();
    fake.http.respondTo("/stream_info.php", "msg=no&stnam=ignored");
    ASSERT_EQ(info()->currentLabel(), "advert");
    EXPECT_EQ(flyer(), nullptr);
    fake.http.respondTo("/ads_video.php", kAdvert);
    fake.clock.advance(1000);
    EXPECT_EQ(info()->currentLabel(), "channel");
    EXPECT_NE(channel(), nullptr);
}

// No stream sends the section to the advert, and no advert sends it back to the details, so the
// two could alternate for ever. The second msg=no therefore stays on the details with a notice,
// and the single /ads_video.php request shows that the circle was broken.
TEST_F(LiveSectionTest, noStreamAndNoAdvertStaysOnTheDetailsInsteadOfAlternating) {
    openLive();
    fake.http.respondTo("/stream_info.php", "msg=no");
    ASSERT_EQ(info()->currentLabel(), "advert");
    fake.http.respondTo("/ads_video.php", "msg=");
    ASSERT_EQ(info()->currentLabel(), "details");
    fake.http.respondTo("/stream_info.php", "msg=no");
    EXPECT_EQ(info()->currentLabel(), "details");
    EXPECT_EQ(infoText("no_stream"), "No stream is scheduled right now.");
    EXPECT_EQ(fake.http.countSentTo("/ads_video.php"), 1u);
    tap(std::string(kInfo) + "/livv");
    EXPECT_EQ(info()->currentLabel(), "advert") << "the fan can still ask for the channel";
    fake.http.respondTo("/ads_video.php", "msg=");
    tap(std::string(kInfo) + "/bigg");
    EXPECT_EQ(hub().currentLabel(), "menu");
}

// Coming back from an empty advert asks for the details anew, so a second /stream_info.php reply
// is needed before the stream's name is checked.
TEST_F(LiveSectionTest, withAStreamScheduledNoAdvertReturnsToTheDetails) {
    openLive();
    fake.http.respondTo("/stream_info.php", kWithFlyer);
    tap(std::string(kInfo) + "/livv");
    ASSERT_EQ(info()->currentLabel(), "advert");
    fake.http.respondTo("/ads_video.php", "msg=");
    ASSERT_EQ(info()->currentLabel(), "details");
    fake.http.respondTo("/stream_info.php", kWithFlyer);
    EXPECT_EQ(infoText("stream_nm"), "summer");
}

TEST_F(LiveSectionTest, theAdvertsBackButtonLeavesTheSection) {
    openLive();
    tap(std::string(kInfo) + "/livv");
    fake.http.respondTo("/ads_video.php", kAdvert);
    tap(std::string(kInfo) + "/adback");
    EXPECT_EQ(hub().currentLabel(), "menu");
}

class StreamViewTest : public LiveSectionTest {
protected:
    // Ends on the view screen's check frame. The details have used up the first /stream_info.php
    // request, so the one now waiting is the view's own check.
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
    // An empty msg means that the stream is watched in the app. What follows is the advert, the
    // watching frame and add_count with the stored id 77; the player itself still waits for its
    // profile, so it has no connection yet.
    fake.http.respondTo("/stream_info.php", "msg=&all=summer-77");
    ASSERT_EQ(view()->currentLabel(), "advert");
    fake.http.respondTo("/ads_video.php", kAdvert);
    fake.clock.advance(1000);
    ASSERT_EQ(view()->currentLabel(), "watch");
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
            // The comparison adds 1 or 0. at() throws when a request has no post_code, so the
            // requests to this page must carry one.
            n += r.fields.at("post_code") == "add_count";
        }
        return n;
    };
    // The step to the advert at the end of a round makes the next watch a new entry to the frame,
    // which takes the count from 1 to 2.
    for (std::size_t visit = 1; visit <= 2; ++visit) {
        view()->gotoAndStop("watch");
        EXPECT_EQ(countsSent(), visit);
        view()->gotoAndStop("advert");
    }
}

TEST_F(StreamViewTest, aStreamWatchedOnTheWebOpensItsMemberPageAndShowsNoAdvert) {
    for (const char* msg : {"web", "0", "no"}) {
        SCOPED_TRACE(msg);
        chooseAndView();
        fake.http.respondTo("/stream_info.php", std::string("msg=") + msg + "&all=summer-77");
        EXPECT_EQ(view()->currentLabel(), "check");
        ASSERT_FALSE(fake.browser.urls().empty());
        const std::string url = fake.browser.urls().back();
        // rfind with start 0 can match only at the beginning, so a result of 0 means the address
        // starts with this text. The ending checked next carries the reply's all value, summer-77;
        // what lies between the two is left open.
        EXPECT_EQ(url.rfind("http://network.test/out_login.php?mem=", 0), 0u) << url;
        EXPECT_EQ(url.substr(url.size() - std::string("*summer-77*view").size()), "*summer-77*view") << url;
        EXPECT_FALSE(fake.http.pendingFor("/ads_video.php"));
        EXPECT_EQ(textAt(std::string(kView) + "/check_msg"), video::StreamViewScreen::kOnItsPageText);
        EXPECT_FALSE(stage().findByPath(std::string(kView) + "/waiting")->visible()) << "no more waiting";
        app.reset();
    }
}

TEST_F(StreamViewTest, withoutAnAdvertTheStreamFollowsAtOnce) {
    chooseAndView();
    fake.http.respondTo("/stream_info.php", "msg=&all=summer-77");
    fake.http.respondTo("/ads_video.php", "msg=");
    EXPECT_EQ(view()->currentLabel(), "watch");
}

TEST_F(StreamViewTest, backBeforeTheCheckAnswersLeavesTheSectionAndStopsSound) {
    chooseAndView();
    const int stops = fake.sound.stopCount();
    tap(std::string(kView) + "/adback");
    EXPECT_EQ(fake.sound.stopCount(), stops + 1);
    EXPECT_EQ(hub().currentLabel(), "menu");
    // Passes in either of two cases: no request is waiting any more, or the late answer goes
    // through and the section stays closed.
    EXPECT_FALSE(fake.http.respondTo("/stream_info.php", "msg=&all=x") && info() != nullptr);
}

// Escape, the back key, takes the way back each frame of the section offers, from the innermost screen shown.
enum class LiveFrame { Details, Offer, ChannelAdvert, Channel, StreamCheck, StreamAdvert, Stream };

struct EscapeCase {
    const char* where;
    LiveFrame frame;
    const char* liveLabelAfter; // empty: the section is left for the hub's menu
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes. It must stay in the namespace of EscapeCase to be found.
void PrintTo(const EscapeCase& c, std::ostream* out) {
    *out << c.where;
}

class LiveEscapeTest : public StreamViewTest, public ::testing::WithParamInterface<EscapeCase> {
protected:
    // Brings the section to the frame asked for and stops there. A failed ASSERT here or in a
    // helper it calls returns from that function only, so the test checks the hub's label again
    // before it presses the key.
    void reach(LiveFrame frame) {
        switch (frame) {
        case LiveFrame::Details:
        case LiveFrame::Offer:
            openLive();
            fake.http.respondTo("/stream_info.php", kWithFlyer);
            if (frame == LiveFrame::Offer) {
                tap(std::string(kInfo) + "/flyer");
            }
            return;
        case LiveFrame::ChannelAdvert:
        case LiveFrame::Channel:
            openLive();
            tap(std::string(kInfo) + "/livv");
            fake.http.respondTo("/ads_video.php", kAdvert);
            if (frame == LiveFrame::Channel) {
                fake.clock.advance(1000);
                ASSERT_NE(channel(), nullptr);
            }
            return;
        case LiveFrame::StreamCheck:
        case LiveFrame::StreamAdvert:
        case LiveFrame::Stream:
            chooseAndView();
            if (frame == LiveFrame::StreamCheck) {
                return;
            }
            fake.http.respondTo("/stream_info.php", "msg=&all=summer-77");
            // An empty advert reply goes straight to the player, while kAdvert stays on view
            // because the clock is not advanced afterwards.
            fake.http.respondTo("/ads_video.php", frame == LiveFrame::Stream ? "msg=" : kAdvert);
            if (frame == LiveFrame::Stream) {
                ASSERT_NE(streamPlayer(), nullptr);
            }
            return;
        }
    }
};

TEST_P(LiveEscapeTest, escapeTakesTheWayBackOfTheFrameOnView) {
    reach(GetParam().frame);
    ASSERT_EQ(hub().currentLabel(), "Live");
    stage().keyDown(stage::Stage::kEscapeKey);
    if (std::string(GetParam().liveLabelAfter).empty()) {
        EXPECT_EQ(hub().currentLabel(), "menu");
    } else {
        ASSERT_EQ(hub().currentLabel(), "Live");
        ASSERT_NE(info(), nullptr);
        EXPECT_EQ(info()->currentLabel(), GetParam().liveLabelAfter);
    }
}

// The channel is the one frame whose way back stays inside the section, at the advert; the other
// six lead to the menu. The where text also becomes part of the test's name, so it must be unique
// and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(EveryFrame, LiveEscapeTest,
                         ::testing::Values(EscapeCase{"details", LiveFrame::Details, ""},
                                           EscapeCase{"offer", LiveFrame::Offer, ""},
                                           EscapeCase{"channelAdvert", LiveFrame::ChannelAdvert, ""},
                                           EscapeCase{"channelToItsAdvert", LiveFrame::Channel, "advert"},
                                           EscapeCase{"streamCheck", LiveFrame::StreamCheck, ""},
                                           EscapeCase{"streamAdvert", LiveFrame::StreamAdvert, ""},
                                           EscapeCase{"stream", LiveFrame::Stream, ""}),
                         [](const auto& param) { return std::string(param.param.where); });

// The stream's wall and form beside the playing StreamPlayer, on the view screen's watching frame.
class StreamWallTest : public StreamViewTest {
protected:
    static inline const std::string kList = std::string(kView) + "/StreamCommentsList";
    static inline const std::string kForm = std::string(kView) + "/StreamCommentForm";

    // The stream is published before the clock runs, so that the player finds it under its name.
    // The two replies with an empty msg take the view past its check and advert, and the profile
    // reply with 500 ms more brings the surface up.
    void playStream() {
        fake.liveStreams.publish("QORsummer" + std::string(config::kArtistId));
        chooseAndView();
        fake.http.respondTo("/stream_info.php", "msg=&all=summer-77");
        fake.http.respondTo("/ads_video.php", "msg=");
        ASSERT_EQ(view()->currentLabel(), "watch");
        fake.http.respondTo("/get_swf.php", kProfile);
        fake.clock.advance(500);
        ASSERT_NE(surfaceOf(streamPlayer()), nullptr) << "the stream plays";
    }
    std::size_t fetches() { return fake.http.countSentTo("/all_comms.php"); }
    // The smallest rectangle round every shown control of a clip, in screen units.
    static stage::Rect extentOf(const stage::DisplayObject& object) {
        // A control that is no clip gives its own bounds and ends the recursion; this test also
        // makes the static_cast below valid.
        if (object.kind() != stage::ControlKind::Clip) {
            return object.globalBounds();
        }
        stage::Rect out;
        for (const auto& child : static_cast<const stage::Clip&>(object).children()) {
            if (!child->isShown()) {
                continue;
            }
            const stage::Rect r = extentOf(*child);
            // An empty rectangle would pull the result towards its own corner, so it is left out.
            // A clip with nothing shown comes out empty as a whole.
            if (r.isEmpty()) {
                continue;
            }
            if (out.isEmpty()) {
                out = r;
                continue;
            }
            // The far edges are worked out before x and y change, since they need the old values.
            // With x 10, width 20 joined to x 25, width 30, right is max(30, 55) = 55, x stays 10
            // and the width becomes 45.
            const double right = std::max(out.x + out.width, r.x + r.width);
            const double bottom = std::max(out.y + out.height, r.y + r.height);
            out.x = std::min(out.x, r.x);
            out.y = std::min(out.y, r.y);
            out.width = right - out.x;
            out.height = bottom - out.y;
        }
        return out;
    }
    // The comparisons are strict, so rectangles that only touch do not overlap: x 0 with width 100
    // against x 100 asks whether 100 < 100, which is false.
    static bool overlap(const stage::Rect& a, const stage::Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }
};

TEST_F(StreamWallTest, thePlayingStreamsWallFetchesForItAndTakesTheFansComment) {
    playStream();
    ASSERT_GE(fetches(), 1u);
    EXPECT_EQ(fake.http.sentTo("/all_comms.php").front().fields,
              (Fields{{"requester", "count8"}, {"stream_nm", "summer"}}))
        << "the wall names the stream being played";
    // livemsg decodes to text with bold tags round Ada; the list must show the words without the
    // tags.
    EXPECT_TRUE(fake.http.respondTo("/all_comms.php", "msg=ready&livemsg=%3Cb%3EAda%3C%2Fb%3E%3A%20hi"));
    EXPECT_EQ(textAt(kList + "/comm_txt"), "Ada: hi");

    // Tab from nothing reaches the field and Post, and a finger reaches them too: nothing lies over them.
    std::vector<std::string> walked;
    // Forty steps are an upper limit, so a focus order without these controls ends in a failed
    // comparison and not in an endless loop. Meeting one control twice before the other fails as
    // well.
    for (int step = 0; step < 40 && walked.size() < 2; ++step) {
        stage().moveFocus(true);
        ASSERT_NE(stage().focused(), nullptr);
        const std::string path = stage().focused()->path();
        if (path == kForm + "/com" || path == kForm + "/sub") {
            walked.push_back(path);
        }
    }
    EXPECT_EQ(walked, (std::vector<std::string>{kForm + "/com", kForm + "/sub"}));
    type(kForm + "/com", "Hello from the front row");
    tap(kForm + "/sub");
    auto post = fake.http.pendingFor("/make_comm.php");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->url, "http://network.test/make_comm.php");
    EXPECT_EQ(post->fields, (Fields{{"post_code", "makcom6"},
                                    {"radiocom", "Hello from the front row"},
                                    {"stream_nm", "summer"}}));
    fake.http.respondTo("/make_comm.php", "msg=ready");
    EXPECT_EQ(clipAt(kForm)->currentLabel(), "thanks");
    EXPECT_EQ(streamPlayer()->currentLabel(), "playing") << "posting leaves the stream playing";
}

TEST_F(StreamWallTest, theWallAndFormLieBesideThePlayerOnTheScreen) {
    playStream();
    const stage::Rect list = extentOf(*clipAt(kList));
    const stage::Rect form = extentOf(*clipAt(kForm));
    const stage::Rect player = extentOf(*streamPlayer());
    const stage::Rect exitButton = clipAt("AppRoot/ext")->child("lnbtn")->globalBounds();
    for (const auto& [name, r] : {std::pair{"wall", list}, std::pair{"form", form}}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(overlap(r, player));
        EXPECT_FALSE(overlap(r, exitButton));
        EXPECT_GE(r.x, 0);
        EXPECT_LE(r.x + r.width, 480);
        EXPECT_GE(r.y, 120);
        EXPECT_LE(r.y + r.height, 770);
    }
    EXPECT_FALSE(overlap(list, form));
    for (const std::string& control : {kList + "/clse", kForm + "/com", kForm + "/sub", kForm + "/cls_com"}) {
        const stage::DisplayObject* object = stage().findByPath(control);
        ASSERT_NE(object, nullptr) << control;
        const stage::DisplayObject* hit = stage().hitTest(object->globalBounds().centre());
        // The hit may be a part inside the control, so the search climbs its parents. It ends at
        // the control itself, or at null when something else lies on top.
        while (hit && hit != object) {
            hit = hit->parent();
        }
        EXPECT_EQ(hit, object) << control << " is covered";
    }
}

TEST_F(StreamWallTest, leavingTheStreamStopsTheWallsRefresh) {
    playStream();
    fake.clock.advance(3000);
    // Read just before leaving; ten seconds more would bring at least three further fetches if the
    // wall still refreshed.
    const std::size_t whilePlaying = fetches();
    EXPECT_GE(whilePlaying, 2u) << "the open wall refreshes every three seconds";
    tap(std::string(kStreamPlayer) + "/bbback");
    ASSERT_EQ(hub().currentLabel(), "menu");
    fake.clock.advance(10'000);
    EXPECT_EQ(fetches(), whilePlaying) << "no fetch after the stream was left";
}

} // namespace
