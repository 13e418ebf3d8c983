/*
 * Tests the photo strip on a minimal screen: a feed reply goes in, photo holders appear in a
 * scrolling list, and drags and fake time move that list. Entering frame 1 builds the strip, so
 * after SetUp the feed request is waiting and each test supplies its reply through answerFeed.
 * Scroll positions are read through offset, which grows as the content moves up. Picture sizes
 * arrive separately, through fake.pictures.
 */
#include "content/PhotoStrip.h"
#include "net/ServiceClient.h"
#include "platform/fake/FakePlatform.h"
#include "platform/stage/Stage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A screen whose frame 1 builds a strip with the album photos' step over a window 440 x 520 at (20, 40).
class StripScreen : public stage::Clip {
public:
    StripScreen() : strip(*this, {{20, 40, 440, 520}, 290}) {
        onFrame(1,
                [this] { strip.build("http://apps.test/album_pics_parse.php?id=demo01*Night%20Drive*1"); });
    }
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }
    content::PhotoStrip strip;
};

class PhotoStripTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The second frame is empty and gives a test somewhere to go when it leaves the strip's
        // frame.
        layouts.add("clip StripScreen frames=2\n", "StripScreen.layout");
        registry.add<StripScreen>("StripScreen");
        theStage = std::make_unique<stage::Stage>(fake.platform(), layouts, registry);
        // Provided before setRoot, because showing the screen runs its frame 1 action and that
        // starts the strip's build.
        theStage->provide(std::make_shared<net::ServiceClient>(
            fake.http, fake.log,
            net::HostBaseUrls{"http://apps.test", "http://company.test", "http://network.test",
                              "http://ads.test", "http://radio.test"}));
        screen = dynamic_cast<StripScreen*>(theStage->setRoot("StripScreen"));
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(list().content(), nullptr);
    }
    void answerFeed(const std::string& body) {
        ASSERT_TRUE(fake.http.respondTo("/album_pics_parse.php", body));
    }
    // Photos are numbered from zero, so feedOf(2) holds photos/p0.jpg and photos/p1.jpg, named
    // Photo 0 and Photo 1. With 0 the result is an empty pics element.
    static std::string feedOf(int photos) {
        std::string xml = "<pics>";
        for (int k = 0; k < photos; ++k) {
            xml += "<Song><showImage>photos/p" + std::to_string(k) + ".jpg</showImage><showName>Photo " +
                   std::to_string(k) + "</showName></Song>";
        }
        return xml + "</pics>";
    }
    stage::KineticList& list() { return screen->strip.list(); }
    // How far the content lies above its resting top (negative below it).
    double offset() { return list().top() - list().contentY(); }
    // A finger drawn down (positive dy) from the middle of the window, then lifted.
    void dragBy(double dy, int steps = 10, int stepMs = 16) {
        fake::drag(fake.clock, *theStage, {240, 300}, {240, 300 + dy}, steps, stepMs);
    }
    // Lets a throw run to its end (at most ten seconds and a frame).
    void settle() { fake.clock.advance(10'100); }

    // Members are destroyed in reverse order, so the stage goes before the registry, the layouts
    // and the fake platform it was built with. Keep it declared after them.
    fake::FakePlatform fake;
    stage::LayoutLibrary layouts;
    stage::ClipRegistry registry;
    std::unique_ptr<stage::Stage> theStage;
    StripScreen* screen = nullptr;
};

TEST_F(PhotoStripTest, PhotosAtAnyDepthSitOneStepApartInFeedOrderWithTheirPicturesBelowTheCaption) {
    answerFeed("<root><Song><showImage>a.jpg</showImage><showName>First</showName></Song>"
               "<group><other/><Song><showImage> b.jpg </showImage></Song></group>"
               "<Song><showImage>pics/c.jpg</showImage><showName>Third</showName></Song></root>");
    ASSERT_EQ(screen->strip.photos().size(), 3u);
    stage::Clip* content = list().content();
    // The second Song lies inside a group, yet takes the second place: the holders stand at 5.1,
    // 295.1 and 585.1.
    for (std::size_t k = 0; k < 3; ++k) {
        auto* holder = dynamic_cast<stage::Clip*>(content->child("photo" + std::to_string(k)));
        ASSERT_NE(holder, nullptr) << k;
        EXPECT_DOUBLE_EQ(holder->x(), 47.05);
        EXPECT_DOUBLE_EQ(holder->y(), 5.1 + 290.0 * static_cast<double>(k));
        auto* picture = holder->find<stage::PictureHolder>("picture");
        ASSERT_NE(picture, nullptr);
        EXPECT_DOUBLE_EQ(picture->y(), 50);
    }
    // Addresses are requested in feed order, completed with the apps host, and the spaces around
    // b.jpg are dropped.
    EXPECT_EQ(fake.pictures.requested(),
              (std::vector<std::string>{"http://apps.test/a.jpg", "http://apps.test/b.jpg",
                                        "http://apps.test/pics/c.jpg"}));
    auto* caption = dynamic_cast<stage::TextField*>(
        dynamic_cast<stage::Clip*>(content->child("photo2"))->child("caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Third");
    // The second photo has no name and so no caption.
    EXPECT_EQ(dynamic_cast<stage::Clip*>(content->child("photo1"))->child("caption"), nullptr);
}

TEST_F(PhotoStripTest, AnEmptyOrBrokenFeedGivesAnEmptyStripThatSpringsBackToTheTop) {
    for (const char* body : {"<pics><note>none yet</note></pics>", "not xml <"}) {
        SCOPED_TRACE(body);
        // Run again so that each body meets a new stage and a strip that has had no reply; the
        // fake platform and its clock carry over.
        SetUp();
        answerFeed(body);
        EXPECT_TRUE(screen->strip.photos().empty());
        EXPECT_EQ(list().overlap(), 0);
        fake::drag(fake.clock, *theStage, {240, 300}, {240, 400}, 10, 16);
        // The finger moves 100 down while the content follows by only 50, hence an offset of -50.
        EXPECT_NEAR(offset(), -50, 1e-9) << "half the pointer's distance past the top";
        EXPECT_TRUE(list().isThrowing());
        fake.clock.advance(299);
        EXPECT_LT(offset(), 0) << "the way back takes at least 0.3 s";
        settle();
        EXPECT_DOUBLE_EQ(offset(), 0);
    }
}

TEST_F(PhotoStripTest, AThrowUpTheStripRestsInsideItsRangeAndAStillReleaseLeavesItWhereItIs) {
    answerFeed(feedOf(6));
    // The pictures need their sizes before overlap is read, since the last one's height counts
    // towards the length of the content.
    fake.pictures.completeAll(380, 220);
    // Six holders 290 apart, the last picture 220 tall under its 50-unit band: 5.1 + 5 x 290 + 270.
    EXPECT_NEAR(list().overlap(), 5.1 + 5 * 290 + 270 - 520, 1e-9);
    // Inside the range the content follows the finger one to one, unlike the halved pull past the
    // top, so 200 up gives an offset of 200.
    dragBy(-200, 10, 16);
    EXPECT_NEAR(offset(), 200, 1e-9);
    ASSERT_TRUE(list().isThrowing());
    settle();
    EXPECT_GT(offset(), 200) << "a flick carries the strip on";
    EXPECT_LE(offset(), list().overlap() + 1e-9);

    const double resting = offset();
    const stage::Point at{240, 300};
    // A finger held still for 200 ms has no speed to pass on when it lifts. Settling afterwards
    // gives any unwanted throw time to show itself.
    theStage->pointerDown(at);
    fake.clock.advance(200);
    theStage->pointerUp(at);
    settle();
    EXPECT_DOUBLE_EQ(offset(), resting);
}

TEST_F(PhotoStripTest, LeavingTheFrameDropsTheFeedOnItsWay) {
    // The frame is left before the reply arrives. The reply is still delivered, but must neither
    // add photos nor request pictures.
    screen->gotoAndStop(2);
    answerFeed(feedOf(2));
    EXPECT_TRUE(screen->strip.photos().empty());
    EXPECT_TRUE(fake.pictures.requested().empty());
}

} // namespace
