/*
 * Drives the comment list and the comment form by taps, typed text and a fake clock, then checks
 * which requests went out and what the fields show. The radio tests work on the clips inside the
 * opened radio; the stream tests make one clip the root of a bare stage and provide its services
 * by hand. A request stays pending until the test answers or fails it, so each test chooses the
 * order and the lateness of the replies.
 */
#include "../music/RadioFixture.h"

#include "app/ArtistApp.h"
#include "community/CommentPoster.h"
#include "identity/SharedValues.h"
#include "net/ServiceClient.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Fields = std::map<std::string, std::string>;

// The radio's wall and form, on the hub's radio frame.
class RadioCommentsTest : public RadioFixture {
protected:
    static inline const std::string kList = kHub + "/RadioCommentsList";
    static inline const std::string kForm = kHub + "/RadioCommentForm";
    stage::Clip& list() { return *clipAt(kList); }
    stage::Clip& form() { return *clipAt(kForm); }
    // Counts requests sent, whether or not they were answered, so it keeps growing while replies
    // are outstanding.
    std::size_t fetches() { return fake.http.countSentTo("/all_comms.php"); }
    // Looks the field up afresh at each call, so no test holds on to it across a collapse. The
    // list must be open, since the result of the lookup is dereferenced unchecked.
    const stage::TextField& wall() {
        return *dynamic_cast<stage::TextField*>(stage().findByPath(kList + "/comm_txt"));
    }
};

TEST_F(RadioCommentsTest, anOpenListFetchesAtOnceAndEveryThreeSeconds) {
    openRadio();
    EXPECT_EQ(fetches(), 1u);
    EXPECT_EQ(fake.http.sentTo("/all_comms.php").front().fields, (Fields{{"requester", "count"}}))
        << "the radio wall sends no stream field";
    std::vector<std::string> counts;
    std::vector<std::size_t> fetchesAt;
    // The count shown and the number of fetches are sampled after each second. At second 3 the
    // field reads 3 and the fetches go from 1 to 2, and second 4 starts again at 1; by second 9
    // four requests are out and none has been answered.
    for (int second = 1; second <= 9; ++second) {
        fake.clock.advance(1000);
        counts.push_back(textAt(kList + "/timer_txt2"));
        fetchesAt.push_back(fetches());
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"1", "2", "3", "1", "2", "3", "1", "2", "3"}));
    EXPECT_EQ(fetchesAt, (std::vector<std::size_t>{1, 1, 2, 2, 2, 3, 3, 3, 4}))
        << "fetched at 0, 3, 6 and 9 s, without waiting for replies";

    tap(kList + "/clse");
    EXPECT_EQ(list().currentLabel(), "collapsed");
    // Ten seconds would bring three more fetches if the timer still ran while collapsed.
    fake.clock.advance(10'000);
    EXPECT_EQ(fetches(), 4u) << "a collapsed list fetches nothing";
    tap(kList + "/theopen");
    EXPECT_EQ(fetches(), 5u);
    fake.clock.advance(1000);
    EXPECT_EQ(textAt(kList + "/timer_txt2"), "1") << "the count starts afresh";
}

TEST_F(RadioCommentsTest, aReadyReplyReplacesTheWallWithItsWhiteSpaceCollapsed) {
    openRadio();
    // Decoded, the message is "first", two line breaks, three spaces, "line", two spaces and
    // "two". Each run of white space becomes one space.
    ASSERT_TRUE(fake.http.respondTo("/all_comms.php",
                                    "msg=ready&livemsg=" + std::string("first%0A%0A   line%20%20two")));
    EXPECT_TRUE(wall().isHtml());
    EXPECT_EQ(wall().text(), "first line two") << "line breaks without markup make one run of text";
    fake.clock.advance(3000);
    ASSERT_TRUE(
        fake.http.respondTo("/all_comms.php", "msg=ready&livemsg=%3Cb%3EAda%3C%2Fb%3E%3A%20hi%3Cbr%3Eok"));
    // html() gives the markup as the wall holds it, where text() gives the plain words, so this
    // check also shows that the tags survive.
    EXPECT_EQ(wall().html(), "<b>Ada</b>: hi<br>ok");
    // A reply whose msg is not ready and one with no msg at all are both ignored, even though they
    // carry a livemsg. Each round moves the clock three seconds first, so that there is a new
    // fetch to answer.
    for (const std::string reply : {"msg=no&livemsg=gone", "livemsg=gone"}) {
        fake.clock.advance(3000);
        ASSERT_TRUE(fake.http.respondTo("/all_comms.php", reply));
        EXPECT_EQ(wall().html(), "<b>Ada</b>: hi<br>ok") << reply;
    }
    fake.clock.advance(3000);
    fake.http.failTo("/all_comms.php");
    EXPECT_EQ(wall().html(), "<b>Ada</b>: hi<br>ok");
}

TEST_F(RadioCommentsTest, aRefreshKeepsTheReadersPlaceInTheWall) {
    openRadio();
    ASSERT_TRUE(fake.http.respondTo("/all_comms.php", "msg=ready&livemsg=%3Cp%3Elong%20wall%3C%2Fp%3E"));
    auto* text = dynamic_cast<stage::TextField*>(stage().findByPath(kList + "/comm_txt"));
    auto* bar = dynamic_cast<stage::ScrollBar*>(stage().findByPath(kList + "/sbar2"));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->target().get(), static_cast<stage::Scrollable*>(text)) << "the bar is bound to the wall";
    // The platform laid the wall out 300 high in its 88-high area; the reader scrolls back in it.
    text->reportContentHeight(300);
    text->scrollTo(120);
    fake.clock.advance(3000);
    ASSERT_TRUE(fake.http.respondTo("/all_comms.php", "msg=ready&livemsg=%3Cp%3Enewer%20wall%3C%2Fp%3E"));
    EXPECT_EQ(wall().text(), "newer wall");
    // No new height has been reported yet, so the offset is still judged against the old one and
    // stays at 120.
    EXPECT_EQ(text->scrollOffset(), 120) << "a refresh does not throw the reader to the top";
    // With 100 high content the largest offset is 100 - 88 = 12, so the offset of 120 is pulled
    // back to 12.
    text->reportContentHeight(100);
    EXPECT_EQ(text->scrollOffset(), 12) << "a shorter wall keeps the offset inside it";
}

TEST_F(RadioCommentsTest, theLastReadyReplyToArriveWinsAndOneAfterCollapseIsDropped) {
    openRadio();
    fake.clock.advance(3000);
    // Two fetches are pending, one from the opening and one from second 3. Their ids are collected
    // so that each can be answered by itself, out of order.
    const auto pending = fake.http.pending();
    std::vector<std::uint64_t> walls;
    for (const auto& request : pending) {
        if (request.path() == "/all_comms.php") {
            walls.push_back(request.id);
        }
    }
    ASSERT_EQ(walls.size(), 2u);
    // The later request is answered first and the earlier one second. The wall ends up with
    // "older", because each ready reply replaces the text whatever the order of sending.
    fake.http.respond(walls[1], "msg=ready&livemsg=newer");
    fake.http.respond(walls[0], "msg=ready&livemsg=older");
    EXPECT_EQ(wall().text(), "older");
    fake.clock.advance(3000);
    tap(kList + "/clse");
    // This fetch went out just before the collapse. The result of respondTo is not asserted, so
    // the test holds whether the collapse dropped the request or just its reply.
    fake.http.respondTo("/all_comms.php", "msg=ready&livemsg=late");
    tap(kList + "/theopen");
    EXPECT_EQ(wall().text(), "") << "the hidden wall took nothing; the open one waits for its own fetch";
}

TEST_F(RadioCommentsTest, theFormChecksPostsAndThanksTheFan) {
    openRadio();
    // An empty comment is stopped in the form itself, and no request is made.
    tap(kForm + "/sub");
    EXPECT_EQ(textAt(kForm + "/backmsg"), "Please enter a comment.");
    EXPECT_EQ(fake.http.countSentTo("/make_comm.php"), 0u);

    type(kForm + "/com", "Great <b>show</b>");
    tap(kForm + "/sub");
    EXPECT_EQ(textAt(kForm + "/backmsg"), "Processing...");
    auto post = fake.http.pendingFor("/make_comm.php");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->url, "http://network.test/make_comm.php");
    // The typed tags go out unchanged; the form neither strips nor escapes them.
    EXPECT_EQ(post->fields, (Fields{{"post_code", "makcom"}, {"radiocom", "Great <b>show</b>"}}));
    // An empty msg counts as a refusal by the host: the form says so but stays on its first frame
    // with the comment, so the next tap can send it again.
    fake.http.respondTo("/make_comm.php", "msg=");
    EXPECT_EQ(textAt(kForm + "/backmsg"), "Failled!! Sorry Try Again ");
    EXPECT_EQ(textAt(kForm + "/com"), "Great <b>show</b>") << "the comment stays for another try";
    EXPECT_EQ(form().currentFrame(), 1);

    tap(kForm + "/sub");
    fake.http.respondTo("/make_comm.php", "msg=thanks");
    EXPECT_EQ(form().currentLabel(), "thanks");
    std::vector<std::string> countdown;
    // The thanks frame counts down 4, 3, 2, 1. The fifth second returns to the writing frame, so
    // the countdown field is not read then.
    for (int second = 1; second <= 5; ++second) {
        fake.clock.advance(1000);
        if (second < 5) {
            countdown.push_back(textAt(kForm + "/text1"));
        }
    }
    EXPECT_EQ(countdown, (std::vector<std::string>{"4", "3", "2", "1"}));
    EXPECT_EQ(form().currentLabel(), "writing");
    EXPECT_EQ(textAt(kForm + "/com"), "");

    tap(kForm + "/cls_com");
    EXPECT_EQ(form().currentLabel(), "closed");
    tap(kForm + "/comm");
    EXPECT_EQ(form().currentLabel(), "writing");

    // A post that never gets a reply leaves the form as it is.
    type(kForm + "/com", "anyone?");
    tap(kForm + "/sub");
    // The form has no time limit of its own that shows: thirty seconds without a reply do not move
    // it to another frame.
    fake.clock.advance(30'000);
    EXPECT_EQ(form().currentLabel(), "writing");
}

TEST_F(RadioCommentsTest, aCommentThatDidNotGoOutIsKeptSaidSoAndNeverSentTwice) {
    openRadio();
    type(kForm + "/com", "Great show");
    tap(kForm + "/sub");
    // A request that fails is treated differently from a refusal: the status line keeps
    // "Processing..." and the notice goes to the separate unsent field.
    ASSERT_TRUE(fake.http.failTo("/make_comm.php"));
    EXPECT_EQ(textAt(kForm + "/backmsg"), "Processing...") << "the form's own text stays";
    EXPECT_EQ(textAt(kForm + "/unsent"), community::CommentPoster::kNotSent);
    EXPECT_EQ(textAt(kForm + "/com"), "Great show");

    // The hosts come back: the wall is asked again, the comment is not.
    fake.clock.advance(1000);
    // A good reply to a different request is the sign that the hosts are back. Five more seconds
    // leave room for a resend, and the count of posts must still be 1, as a repeated post could
    // put the same comment up twice.
    ASSERT_TRUE(fake.http.respondTo("/company_copyright.php", "ads_flash=ready"));
    fake.clock.advance(5000);
    EXPECT_EQ(fake.http.countSentTo("/make_comm.php"), 1u);

    // Closed and opened again, the form gives the comment back.
    tap(kForm + "/cls_com");
    // The comment and its notice must outlast the closed frame, so that the fan can send it later
    // by hand.
    tap(kForm + "/comm");
    EXPECT_EQ(textAt(kForm + "/com"), "Great show");
    EXPECT_EQ(textAt(kForm + "/unsent"), community::CommentPoster::kNotSent);

    tap(kForm + "/sub");
    EXPECT_EQ(textAt(kForm + "/unsent"), "") << "a new try clears the line";
    ASSERT_TRUE(fake.http.respondTo("/make_comm.php", "msg=thanks"));
    ASSERT_EQ(form().currentLabel(), "thanks");
    // Five seconds run the thanks countdown out. The writing frame then comes up empty, so a kept
    // comment is let go once its post has succeeded.
    fake.clock.advance(5000);
    ASSERT_EQ(form().currentLabel(), "writing");
    EXPECT_EQ(textAt(kForm + "/com"), "") << "a comment that went out is not given back";
}

TEST_F(RadioCommentsTest, enterInTheCommentFieldPostsItAndEnterElsewhereDoesNot) {
    openRadio();
    type(kForm + "/com", "Great show");
    // The field is filled in and ready to post, so the focus is all that differs between the first
    // Enter and the second.
    stage().setFocus(nullptr);
    stage().keyDown(stage::Stage::kEnterKey);
    EXPECT_EQ(fake.http.countSentTo("/make_comm.php"), 0u) << "no focus: Enter is nobody's";
    stage().setFocus(stage().findByPath(kForm + "/com"));
    stage().keyDown(stage::Stage::kEnterKey);
    auto post = fake.http.pendingFor("/make_comm.php");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->fields, (Fields{{"post_code", "makcom"}, {"radiocom", "Great show"}}));
    fake.http.respondTo("/make_comm.php", "msg=thanks");
    ASSERT_EQ(form().currentLabel(), "thanks");
    // The focus was last set to the comment field of the writing frame. Enter must not post from
    // there once the form has moved on to thanks.
    stage().keyDown(stage::Stage::kEnterKey);
    EXPECT_EQ(fake.http.countSentTo("/make_comm.php"), 1u) << "the thanks frame takes no Enter";
}

// The stream's wall and form on their own stage, as the stream screen will hold them.
class StreamCommentsTest : public ::testing::Test {
protected:
    // The layouts and classes are filled in before the stage is built on them, and both services
    // are provided before setRoot. The root clip's first frame already reads the shared values,
    // and the list sends its first fetch there, so providing them later would be too late.
    void start(const std::string& className) {
        layouts = app::builtInLayouts();
        app::registerArtistAppClips(registry);
        stageUnderTest = std::make_unique<stage::Stage>(fake.platform(), layouts, registry);
        stageUnderTest->provide(std::make_shared<net::ServiceClient>(
            fake.http, fake.log,
            net::HostBaseUrls{"http://apps.test", "http://company.test", "http://network.test",
                              "http://ads.test", "http://radio.test"}));
        values = std::make_shared<identity::SharedValues>();
        values->set(identity::keys::Global_pid, "42");
        values->set(identity::keys::Global_nam, "Moonlight Session");
        stageUnderTest->provide(values);
        clip = stageUnderTest->setRoot(className);
        ASSERT_NE(clip, nullptr);
    }
    std::string text(const std::string& name) { return clip->textOf(name); }

    // The order of these members matters: the stage is built on the platform, layouts and
    // registry, and as it is declared after them it is destroyed first.
    fake::FakePlatform fake;
    stage::LayoutLibrary layouts;
    stage::ClipRegistry registry;
    std::shared_ptr<identity::SharedValues> values;
    std::unique_ptr<stage::Stage> stageUnderTest;
    // Owned by the stage; null until start() has set a root.
    stage::Clip* clip = nullptr;
};

TEST_F(StreamCommentsTest, theListNamesTheStreamByItsName) {
    start("StreamCommentsList");
    // Both the id and the name are shown, but the request carries the name alone. Unlike the
    // radio's wall, which sends one field, this list sends a different requester value and the
    // stream's name.
    EXPECT_EQ(text("stream"), "42");
    EXPECT_EQ(text("stream_nm"), "Moonlight Session");
    ASSERT_EQ(fake.http.countSentTo("/all_comms.php"), 1u);
    EXPECT_EQ(fake.http.sentTo("/all_comms.php").front().fields,
              (Fields{{"requester", "count8"}, {"stream_nm", "Moonlight Session"}}));
    fake.http.respondTo("/all_comms.php", "msg=ready&livemsg=%3Cp%3Ehello%3C%2Fp%3E");
    // The paragraph tags are part of the reply, and the plain text leaves them out.
    EXPECT_EQ(text("comm_txt"), "hello");
    fake.clock.advance(3000);
    EXPECT_EQ(fake.http.countSentTo("/all_comms.php"), 2u);
}

TEST_F(StreamCommentsTest, theFormPostsToTheStreamByItsName) {
    start("StreamCommentForm");
    EXPECT_EQ(text("stream_nm"), "Moonlight Session");
    auto* field = clip->input("com");
    ASSERT_NE(field, nullptr);
    field->setTextFromUser("Live!");
    // With no app root above it, the clip is itself the first part of the path.
    ASSERT_TRUE(fake::tap(*stageUnderTest, "StreamCommentForm/sub"));
    ASSERT_EQ(fake.http.countSentTo("/make_comm.php"), 1u);
    // The same comment field as the radio form's, but with its own post_code and the stream's name
    // added, so the two forms' posts can be told apart.
    EXPECT_EQ(fake.http.sentTo("/make_comm.php").front().fields,
              (Fields{{"post_code", "makcom6"}, {"radiocom", "Live!"}, {"stream_nm", "Moonlight Session"}}));
    // Here msg=ready leads to the thanks frame, where the radio tests answer with msg=thanks.
    fake.http.respondTo("/make_comm.php", "msg=ready");
    EXPECT_EQ(clip->currentLabel(), "thanks");
}

} // namespace
