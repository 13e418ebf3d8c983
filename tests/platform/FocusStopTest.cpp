/*
 * Drives the keyboard walk and the keys of single stops: Tab moves the stage's focus from stop to
 * stop, and other keys reach the focused stop through the stage. The fixture starts one screen
 * holding several kinds of stop, and its callbacks write into `chosen` and `toggled`, which the
 * tests read back. The slider test leaves the stage out and hands keys straight to a stop built
 * over a local value.
 */
#include "StageFixture.h"

#include "platform/stage/Controls.h"
#include "platform/stage/PressStop.h"
#include "platform/stage/RowStop.h"
#include "platform/stage/SliderStop.h"

#include <string>
#include <vector>

namespace {

using stage::Stage;

class FocusStopTest : public StageFixture {
protected:
    void SetUp() override {
        // "plain" lies between "wall" and "toggle" in the layout, so a walk that stopped at plain
        // texts would show it there. The list is 66 high with rows of 22, so three of its ten rows
        // show at once.
        addLayout(R"(
clip Screen frames=1
button first frames=1 at=0,0 size=80,40 text="First"
list songs frames=1 at=0,50 size=200,66 row-height=22
input field frames=1 at=0,130 size=200,30
html wall frames=1 at=0,170 size=200,40
text plain frames=1 at=0,220 size=200,20 text="Plain"
clip toggle frames=1 at=0,250 class=Toggle
)");
        addLayout("clip Toggle frames=1\nrect - frames=1 at=0,0 size=40,40 fill=#ffffff\n", "toggle.layout");
        root = start("Screen");
        ASSERT_NE(root, nullptr);
        list = root->find<stage::ListControl>("songs");
        for (int k = 0; k < 10; ++k) {
            list->addItem({"Song " + std::to_string(k), {}});
        }
        list->setOnSelect([this](int row) { chosen.push_back(row); });
        stage::Clip* toggle = root->clip("toggle");
        toggle->setOnClick([this] { ++toggled; });
        // `Space::Anywhere` lets Space press this stop while the focus is elsewhere; the Space
        // test below rests on it.
        toggle->setFocusStop(std::make_unique<stage::PressStop>(
            *toggle, [] { return std::string("Play"); }, stage::PressStop::Space::Anywhere));
    }
    // Clears the focus first, so a walk starts from the top whatever an earlier one left. Six
    // presses over five stops also show the wrap back to the first.
    std::vector<std::string> walk() {
        std::vector<std::string> walked;
        theStage().setFocus(nullptr);
        for (int press = 0; press < 6; ++press) {
            theStage().keyDown(Stage::kTabKey);
            walked.push_back(theStage().focused() ? theStage().focused()->name() : "none");
        }
        return walked;
    }

    stage::Clip* root = nullptr;
    stage::ListControl* list = nullptr;
    std::vector<int> chosen;
    int toggled = 0;
};

TEST_F(FocusStopTest, theWalkReachesListsRichTextsAndStopsOfClipsButNotPlainTexts) {
    EXPECT_EQ(walk(), (std::vector<std::string>{"first", "songs", "field", "wall", "toggle", "first"}));
    list->setItems({});
    EXPECT_EQ(walk(), (std::vector<std::string>{"first", "field", "wall", "toggle", "first", "field"}))
        << "an empty list is no stop";
}

TEST_F(FocusStopTest, aListsKeysMoveTheSelectionInViewAndEnterChoosesIt) {
    theStage().setFocus(list);
    // Cast to a reference, so a stop of another type throws here instead of giving a null pointer
    // to use later.
    auto& stop = dynamic_cast<stage::RowStop&>(*list->focusStop());
    theStage().keyDown(Stage::kEnterKey);
    EXPECT_TRUE(chosen.empty()) << "nothing selected: Enter chooses nothing, not the row under the centre";
    struct Step {
        int key;
        int selected;
        int firstVisible;
    };
    // Three rows show (66 / 22).
    const std::vector<Step> steps = {
        {Stage::kDownKey, 0, 0}, {Stage::kDownKey, 1, 0}, {Stage::kPageDownKey, 4, 2},
        {Stage::kEndKey, 9, 7},  {Stage::kDownKey, 9, 7}, {Stage::kPageUpKey, 6, 6},
        {Stage::kUpKey, 5, 5},   {Stage::kHomeKey, 0, 0}, {Stage::kLeftKey, 0, 0}};
    // Each step starts from the state the one before it left. Page Down moves by the three rows
    // shown, from 1 to 4, and the list scrolls just far enough to show it, with rows 2 to 4 in
    // view. Page Up from 9 gives 6, which lies above the first visible row 7 and so becomes the
    // top one.
    for (const Step& step : steps) {
        theStage().keyDown(step.key);
        EXPECT_EQ(stop.selectedRow(), step.selected) << "key " << step.key;
        EXPECT_EQ(list->firstVisibleRow(), step.firstVisible) << "key " << step.key;
    }
    EXPECT_EQ(list->selectedIndex(), -1) << "moving the selection chooses nothing";
    theStage().keyDown(Stage::kDownKey);
    theStage().keyDown(Stage::kEnterKey);
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_EQ(list->selectedIndex(), 1);
    ASSERT_TRUE(stop.ringArea().has_value());
    // Row 1 with the list at its top: the list's own y plus one row height, 72.
    EXPECT_DOUBLE_EQ(stop.ringArea()->y, 50 + 22);
}

TEST_F(FocusStopTest, spacePressesThePlayPauseStopUnlessAFieldHasTheFocus) {
    std::vector<int> heard;
    root->setOnKey([&](int code) { heard.push_back(code); });
    theStage().keyDown(Stage::kSpaceKey);
    theStage().setFocus(root->button("first"));
    theStage().keyDown(Stage::kSpaceKey);
    EXPECT_EQ(toggled, 2) << "with no focus and with a button focused";
    theStage().setFocus(root->input("field"));
    theStage().keyDown(Stage::kSpaceKey);
    EXPECT_EQ(toggled, 2);
    // One entry after three presses: the two that toggled were used up by the stop and did not
    // reach this handler.
    EXPECT_EQ(heard, std::vector<int>{Stage::kSpaceKey}) << "the field's Space goes on to the key handlers";
    root->clip("toggle")->setVisible(false);
    theStage().setFocus(root->button("first"));
    int firstPressed = 0;
    root->onClick("first", [&] { ++firstPressed; });
    theStage().keyDown(Stage::kSpaceKey);
    EXPECT_EQ(firstPressed, 1) << "without a play/pause shown, Space presses the focused button";
}

TEST_F(FocusStopTest, aSliderStopMovesByItsStepAndStaysInItsRange) {
    double value = 50;
    stage::SliderStop::Model model;
    model.label = "Volume";
    model.maximum = [] { return 100.0; };
    model.step = 5;
    model.value = [&] { return value; };
    model.setValue = [&](double v) { value = v; };
    // The model's functions refer to the local `value`, so it has to outlive the slider.
    stage::SliderStop slider(std::move(model));
    struct Step {
        int key;
        double value;
    };
    const std::vector<Step> steps = {
        {Stage::kRightKey, 55}, {Stage::kUpKey, 60},      {Stage::kLeftKey, 55},
        {Stage::kDownKey, 50},  {Stage::kPageUpKey, 100}, {Stage::kRightKey, 100},
        {Stage::kHomeKey, 0},   {Stage::kLeftKey, 0},     {Stage::kEndKey, 100}};
    for (const Step& step : steps) {
        // The slider takes its keys even at an edge where the value cannot move, as with Right at
        // 100 or Left at 0.
        EXPECT_TRUE(slider.keyPressed(step.key));
        EXPECT_DOUBLE_EQ(value, step.value) << "key " << step.key;
    }
    EXPECT_FALSE(slider.keyPressed(Stage::kEnterKey)) << "Enter is not the slider's";
    EXPECT_EQ(slider.spokenValue(), "100");
}

} // namespace
