#include "StageFixture.h"

#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::string shippedLayout(const std::string& fileName) {
    std::ifstream in(std::string(ARTIST_LAYOUTS_DIR) + "/" + fileName);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a meter shows, child by child in drawing order.
using Segment = std::tuple<double, double, double, double, std::uint32_t, bool>;

std::vector<Segment> segmentsOf(const stage::Clip& meter) {
    std::vector<Segment> out;
    for (const auto& child : meter.children()) {
        out.emplace_back(child->x(), child->y(), child->width(), child->height(), child->art().fill,
                         child->visible());
    }
    return out;
}

class MeterSegmentsTest : public StageFixture {
protected:
    void SetUp() override {
        addLayout(shippedLayout("LevelMeter.layout"), "LevelMeter.layout");
        addLayout("clip Root frames=1\nclip a frames=all at=0,0 class=LevelMeter\n"
                  "clip b frames=all at=20,0 class=LevelMeter\n",
                  "root.layout");
        root = start("Root");
        ASSERT_NE(root, nullptr);
    }
    stage::Clip* root = nullptr;
};

// Segments a level took away come back when the level rises again: the meter must then show exactly what a
// meter sent straight to that level shows, whatever levels it went through before.
TEST_F(MeterSegmentsTest, aMeterShowsTheSameSegmentsAtALevelWhicheverLevelsItPassedThrough) {
    stage::Clip* walked = root->clip("a");
    ASSERT_NE(walked, nullptr);
    const std::vector<int> walk = {8, 1, 5, 3, 8, 2, 2, 7, 1, 6, 4, 8, 3};
    for (int level : walk) {
        walked->gotoAndStop(level);
        stage::Stage other(fake.platform(), layouts, registry);
        stage::Clip* fresh = other.setRoot("Root")->clip("a");
        ASSERT_NE(fresh, nullptr);
        fresh->gotoAndStop(level);
        SCOPED_TRACE("level frame " + std::to_string(level));
        EXPECT_EQ(segmentsOf(*walked), segmentsOf(*fresh));
        EXPECT_EQ(walked->children().size(), static_cast<std::size_t>(7 + level - 1));
        for (const auto& child : walked->children()) {
            EXPECT_EQ(child->parent(), walked);
            EXPECT_TRUE(child->isOnStage());
        }
    }
}

TEST_F(MeterSegmentsTest, aSegmentThatComesBackIsDrawnAgainAndOneThatGoesIsDrawnOver) {
    stage::Clip* meter = root->clip("a");
    meter->gotoAndStop(8);
    meter->gotoAndStop(2);
    bool everything = false;
    theStage().takeChangedArea(everything);
    meter->gotoAndStop(8);
    stage::Rect area = theStage().takeChangedArea(everything);
    EXPECT_FALSE(everything);
    // Segments 2 to 7 light again: from the top one (y -1) down to the second from the bottom (ending at 34).
    EXPECT_LE(area.y, -1);
    EXPECT_GE(area.y + area.height, 34);
    meter->gotoAndStop(1);
    area = theStage().takeChangedArea(everything);
    EXPECT_LE(area.y, -1);
    EXPECT_GE(area.y + area.height, 40);
}

} // namespace
