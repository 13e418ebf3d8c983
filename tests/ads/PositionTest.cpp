/*
 * Checks the two sources that fill a screen's lat and lon texts: position updates from the device
 * and a reply from the host. Device numbers are turned into decimal text that reads back as the
 * same double, while the host's text is taken as sent. Both are bound to the screen that asked, so
 * whatever arrives after it has been replaced must be dropped.
 */
#include "AdsFixture.h"

#include "ads/DevicePosition.h"
#include "ads/HostPosition.h"

#include <cstdlib>

namespace {

TEST(DecimalTextTest, shortestDecimalThatReadsBackAsTheSameNumber) {
    // 1e-7 must come out in plain decimals, where printf's %g would give 1e-07.
    const struct {
        double degrees;
        const char* text;
    } cases[] = {
        {0.1, "0.1"},   {-33.865143, "-33.865143"}, {1e-7, "0.0000001"}, {151.2093, "151.2093"}, {0, "0"},
        {-180, "-180"},
    };
    for (const auto& c : cases) {
        const std::string text = ads::DevicePosition::decimalText(c.degrees);
        EXPECT_EQ(text, c.text);
        // Compares the doubles exactly, so text cut to six significant digits, such as -33.8651
        // for -33.865143, would fail.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.degrees) << text;
    }
}

class PositionScreen : public stage::Clip {
public:
    PositionScreen() : position(*this) {}
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }
    ads::DevicePosition position;
};

class PositionTest : public AdsFixture {
protected:
    void SetUp() override {
        registry.add<PositionScreen>("PositionScreen");
        // The placeholders L and M tell an untouched text from one that was set to an empty
        // string.
        addLayout("clip PositionScreen frames=1\ntext lat at=0,0 size=10,10 text=\"L\"\n"
                  "text lon at=0,0 size=10,10 text=\"M\"\n");
    }
    PositionScreen* screen() { return static_cast<PositionScreen*>(start("PositionScreen")); }
};

TEST_F(PositionTest, updatesFillTheTextsAndANewSubscriptionReplacesTheOld) {
    auto* s = screen();
    std::vector<std::string> reported;
    s->position.subscribe(
        [&](const std::string& lat, const std::string& lon) { reported.push_back(lat + "," + lon); });
    // The same handler again: if the first subscription were still active, a single delivery would
    // be reported twice.
    s->position.subscribe(
        [&](const std::string& lat, const std::string& lon) { reported.push_back(lat + "," + lon); });
    EXPECT_EQ(fake.position.activeSubscriptions(), 1u);
    EXPECT_EQ(fake.position.lastIntervalMs(), 50);
    fake.position.deliver(-33.865143, 151.2093);
    EXPECT_EQ(s->textOf("lat"), "-33.865143");
    EXPECT_EQ(s->textOf("lon"), "151.2093");
    EXPECT_EQ(reported, std::vector<std::string>{"-33.865143,151.2093"});
}

TEST_F(PositionTest, deviceWithoutPositionSubscribesNothingAndTheTextsStay) {
    fake.position.setOffersUpdates(false);
    auto* s = screen();
    s->position.subscribe();
    EXPECT_FALSE(s->position.isSubscribed());
    fake.position.deliver(1, 2);
    EXPECT_EQ(s->textOf("lat"), "L");
}

TEST_F(PositionTest, hostPositionFillsTheTextsOnlyOnSuccessAndAsSent) {
    auto* s = screen();
    // A failed and a missing replyMsg; both replies carry LAT and LON, which must be ignored.
    for (const char* reply : {"replyMsg=failed&LAT=9&LON=9", "LAT=9&LON=9"}) {
        ads::HostPosition::ask(*s);
        EXPECT_EQ(fake.http.sent().back().fields,
                  (std::map<std::string, std::string>{{"post_code", "getgeo"}}));
        fake.http.respondTo("/getmygeo.php", reply);
        EXPECT_EQ(s->textOf("lat"), "L") << reply;
    }
    ads::HostPosition::ask(*s);
    // The zeros at the end of -33.87000 would be lost if the text went through a double.
    fake.http.respondTo("/getmygeo.php", "replyMsg=success&LAT=-33.87000&LON=151.21");
    EXPECT_EQ(s->textOf("lat"), "-33.87000") << "the host's text, unchanged";
    EXPECT_EQ(s->textOf("lon"), "151.21");
    ads::HostPosition::ask(*s);
    // Empty values with a success do overwrite the texts and do not leave the previous position
    // standing.
    fake.http.respondTo("/getmygeo.php", "replyMsg=success&LAT=&LON=");
    EXPECT_EQ(s->textOf("lat"), "");
    EXPECT_EQ(s->textOf("lon"), "");
}

TEST_F(PositionTest, updateOrReplyForAScreenThatIsGoneIsDropped) {
    auto* s = screen();
    s->position.subscribe();
    ads::HostPosition::ask(*s);
    stageUnderTest->setRoot("PositionScreen"); // the first screen goes
    fake.position.deliver(1, 2);
    // True means the request outlived its screen, so it is the reply that has to be dropped. The
    // pointer s is no longer valid here.
    EXPECT_TRUE(fake.http.respondTo("/getmygeo.php", "replyMsg=success&LAT=1&LON=2"));
    EXPECT_EQ(fake.position.activeSubscriptions(), 0u) << "the subscription ended with its screen";
}

} // namespace
