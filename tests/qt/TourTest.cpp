/*
 * Walks a two-frame stage in a shown widget with a short table of steps and compares the pictures
 * written with the steps that could be carried out, then checks the numbering of the built-in
 * road. A step holds a picture name, which may be empty, an action, a target path and a value.
 * Steps whose control is missing must be logged and passed over without ending the walk.
 */
#include "qt/Tour.h"

#include "StageFixtureQt.h"
#include "qt/AutomationDriver.h"
#include "qt/StageWidget.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace {

class TourTest : public QtStageFixture {};

TEST_F(TourTest, walksItsTableSavingOnePngPerNamedStepAndSkipsMissingControls) {
    addLayout(R"(
clip AppRoot frames=2
label 2 start
rect - at=0,0 size=480,800 fill=#102030
button log_btn frames=1 at=40,600 size=200,60 fill=#d04a2a text="Log in"
input email frames=1 at=40,400 size=300,40
rect hub frames=2 at=0,0 size=480,400 fill=#00ff00
)");
    stage::Clip* root = start("AppRoot");
    ASSERT_TRUE(root);
    // The click is what brings the root to frame 2, labelled "start"; the last step waits for that
    // label, so its picture depends on the press having worked.
    root->onClick("log_btn", [root] { root->gotoAndStop("start"); });
    qtplatform::StageWidget widget(*stageUnderTest);
    widget.resize(480, 800);
    widget.show();
    qtplatform::AutomationDriver driver(widget, platform);
    using A = qtplatform::Tour::Action;
    qtplatform::Tour tour(driver, *stageUnderTest, platform.log, dataDir.file("tour"),
                          {
                              {"", A::WaitShown, "AppRoot/log_btn", ""},
                              {"01-typed", A::Type, "AppRoot/email", "fan@example.com"},
                              {"02-missing", A::Press, "AppRoot/not_built_yet", ""},
                              {"", A::Press, "AppRoot/also_not_built", ""},
                              {"02-after-missing", A::Pause, "", "100"},
                              {"", A::Press, "AppRoot/log_btn", ""},
                              {"03-start", A::WaitLabel, "AppRoot", "start"},
                          });
    bool done = false;
    tour.start([&] { done = true; });
    ASSERT_TRUE(qttest::waitUntil([&] { return done; }, 20000));

    // Comparing the whole list checks the order too, and that unnamed steps wrote nothing.
    EXPECT_EQ(tour.written(), (std::vector<std::string>{dataDir.file("tour/01-typed.png"),
                                                        dataDir.file("tour/03-start.png")}));
    EXPECT_FALSE(std::filesystem::exists(dataDir.file("tour/02-missing.png")));
    EXPECT_FALSE(std::filesystem::exists(dataDir.file("tour/02-after-missing.png")))
        << "a pause after a skipped step would show the screen before it under another name";
    bool skipLogged = false;
    for (const auto& line : platform.log.lines()) {
        // Steps count from 1 and unnamed ones count too: the missing press is third in the table,
        // though its name says 02.
        skipLogged = skipLogged || (line.find("skipped step 3 02-missing") != std::string::npos &&
                                    line.find("AppRoot/not_built_yet") != std::string::npos);
    }
    EXPECT_TRUE(skipLogged);
    const QImage start(QString::fromStdString(dataDir.file("tour/03-start.png")));
    ASSERT_FALSE(start.isNull());
    // This point lies in the green hub, which covers the top 400 rows on frame 2 only; on frame 1
    // it would show the dark background.
    EXPECT_EQ(start.pixelColor(240, 100), QColor(0, 255, 0)) << "the screenshot shows frame 2";
}

} // namespace

// The screenshots of one run sort in walk order and none overwrites or sits beside another of its number.
TEST(TourRoadTest, numbersEveryScreenshotOnceInWalkOrder) {
    // Unnamed steps take no number. Names must run 01, 02, 03 and so on, so a gap, a repeat or a
    // swap breaks the match with the previous number plus one.
    int previous = 0;
    for (const auto& step : qtplatform::Tour::road()) {
        if (step.name.empty()) {
            continue;
        }
        // The lines below index the third character, so a shorter name must end the test here.
        ASSERT_GE(step.name.size(), 3u) << step.name;
        ASSERT_EQ(step.name[2], '-') << step.name;
        const int number = std::stoi(step.name.substr(0, 2));
        EXPECT_EQ(number, previous + 1) << step.name;
        previous = number;
    }
    // A road without named steps would pass the loop unchecked.
    EXPECT_GT(previous, 0);
}
