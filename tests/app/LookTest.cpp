// The rules of the look that a layout can break without any screen failing: the theme background's bands
// (header 0-115, footer from 776) lie behind titles and art only, and every control lies within the design
// area. Walks every frame of the member screen, the hub and the exit screen, with the drawers open.

#include "AppFixture.h"

#include <string>
#include <vector>

namespace {

constexpr double kHeaderBandEnd = 115;
constexpr double kFooterBandStart = 776;

class LookTest : public AppFixture {
protected:
    // Shown buttons and fields that a band crosses or that leave the design area, as "path (y..bottom)".
    std::vector<std::string> misplacedControls() {
        std::vector<std::string> out;
        collect(root(), out);
        return out;
    }

private:
    void collect(const stage::DisplayObject& object, std::vector<std::string>& out) {
        if (!object.isShown()) {
            return;
        }
        if (object.kind() == stage::ControlKind::Clip) {
            for (const auto& child : static_cast<const stage::Clip&>(object).children()) {
                collect(*child, out);
            }
            return;
        }
        if (object.kind() != stage::ControlKind::Button && object.kind() != stage::ControlKind::Input) {
            return;
        }
        const stage::Rect r = object.globalBounds();
        const bool onBand = r.y < kHeaderBandEnd || r.y + r.height > kFooterBandStart;
        const bool outside = r.x < 0 || r.x + r.width > 480;
        if (onBand || outside) {
            out.push_back(object.path() + " (" + std::to_string(static_cast<int>(r.y)) + ".." +
                          std::to_string(static_cast<int>(r.y + r.height)) + ")");
        }
    }
};

TEST_F(LookTest, noBandCrossesAControlOnAnyFrame) {
    launch();
    // Frame 11 is the push set-up, which hands over to the hub: the hub's frames follow below.
    for (int frame = 1; frame <= 10; ++frame) {
        auto* member = clipAt("AppRoot/MemberScreen");
        ASSERT_NE(member, nullptr) << "before frame " << frame;
        member->gotoAndStop(frame);
        EXPECT_EQ(misplacedControls(), std::vector<std::string>{}) << "member screen frame " << frame;
    }
    root().gotoAndStop("start");
    for (int frame = 1; frame <= 16; ++frame) {
        auto* hub = clipAt("AppRoot/HubScreen");
        ASSERT_NE(hub, nullptr) << "before frame " << frame;
        hub->gotoAndStop(frame);
        EXPECT_EQ(misplacedControls(), std::vector<std::string>{}) << "hub frame " << frame;
    }
    clipAt("AppRoot/HubScreen")->gotoAndStop("menu");
    for (const char* drawer : {"AppRoot/ext", "AppRoot/HubScreen/chang"}) {
        auto* clip = clipAt(drawer);
        ASSERT_NE(clip, nullptr) << drawer;
        clip->gotoAndStop("open");
        EXPECT_EQ(misplacedControls(), std::vector<std::string>{}) << drawer << " open";
        clip->gotoAndStop("closed");
    }
    root().gotoAndStop("exit");
    EXPECT_EQ(misplacedControls(), std::vector<std::string>{}) << "exit screen";
}

} // namespace
