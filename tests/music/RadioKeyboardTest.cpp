/*
 * Works the radio with keys alone and reads back the focus path, the sound's phase, the list's
 * selection or a slider's value. Arrow, Home, End and Enter keys act on the control that has the
 * focus, so the tests set the focus before pressing them. Space is different: it plays and pauses
 * without a focus or with a button focused, and only a text field keeps it. Keys that change the
 * song or its position need passRestart() before the result is read.
 */
#include "RadioFixture.h"

#include "platform/stage/SliderStop.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using platform::PlaybackPhase;
using stage::Stage;

class RadioKeyboardTest : public RadioFixture {
protected:
    // The paths the focus walk reaches on the radio, once round, from the first stop.
    std::vector<std::string> walkOnce() {
        // Without a focus the first Tab lands on the first stop, so the walk does not depend on
        // what was focused before.
        stage().setFocus(nullptr);
        std::vector<std::string> walked;
        // The walk normally ends when the first path comes round again; the limit of 40 presses
        // keeps a walk that never returns from looping for ever.
        for (int press = 0; press < 40; ++press) {
            stage().keyDown(Stage::kTabKey);
            const std::string at = stage().focused() ? stage().focused()->path() : "none";
            if (!walked.empty() && at == walked.front()) {
                break;
            }
            walked.push_back(at);
        }
        return walked;
    }
    // The path must exist and have a focus stop. A stop of another type makes the reference cast
    // throw std::bad_cast, which fails the test.
    stage::SliderStop& sliderAt(const std::string& path) {
        return dynamic_cast<stage::SliderStop&>(*stage().findByPath(path)->focusStop());
    }
    void press(int key) { stage().keyDown(key); }
};

TEST_F(RadioKeyboardTest, tabWalksThePlayerInReadingOrderWithTheListAsOneStop) {
    playRadio(songs({"A", "B", "C"}));
    const std::vector<std::string> walked = walkOnce();
    auto indexOf = [&](const std::string& name) {
        const auto at = std::find(walked.begin(), walked.end(), kRadio + "/" + name);
        return at == walked.end() ? -1 : static_cast<int>(at - walked.begin());
    };
    const std::vector<std::string> playerStops = {"trackScrubber", "previousBtn",  "playBtn",
                                                  "nextBtn",       "volumeSlider", "list"};
    // A missing stop has index -1, so starting at -1 makes even a missing first stop fail the
    // comparison. Other stops may lie in between, as only the order is checked.
    int previous = -1;
    for (const std::string& name : playerStops) {
        const int at = indexOf(name);
        EXPECT_GT(at, previous) << name << " after the stop before it in "
                                << ::testing::PrintToString(walked);
        previous = at;
    }
    // The list's own path ends in "/list" without a further slash, so it is not counted here.
    EXPECT_EQ(std::count_if(walked.begin(), walked.end(),
                            [](const std::string& path) { return path.find("/list/") != std::string::npos; }),
              0)
        << "the rows are no stops of their own";
    EXPECT_NE(std::find(walked.begin(), walked.end(), kHub + "/back_rad"), walked.end());
    EXPECT_NE(std::find(walked.begin(), walked.end(), kHub + "/RadioCommentsList/comm_txt"), walked.end())
        << "the comment wall is a stop";
}

TEST_F(RadioKeyboardTest, spacePlaysAndPausesWhereverTheFocusIsUnlessAFieldHasIt) {
    fake.sounds.setDefaultFile(file(120'000));
    playRadio(songs({"A", "B"}));
    fake.clock.advance(1000);
    ASSERT_EQ(sound()->phase(), PlaybackPhase::Playing);
    press(Stage::kSpaceKey);
    EXPECT_EQ(sound()->phase(), PlaybackPhase::Paused) << "without a focus";
    EXPECT_EQ(clipAt(kRadio + "/playBtn")->currentFrame(), 1);

    stage().setFocus(stage().findByPath(kRadio + "/nextBtn"));
    press(Stage::kSpaceKey);
    EXPECT_EQ(sound()->phase(), PlaybackPhase::Playing) << "with a button focused, Space is still play/pause";
    EXPECT_EQ(reportedTitles(), std::vector<std::string>{"A"}) << "and the focused Next was not pressed";

    auto* field = stage().findByPath(kHub + "/RadioCommentForm/com");
    ASSERT_NE(field, nullptr);
    stage().setFocus(field);
    press(Stage::kSpaceKey);
    // The sound was playing before this press, so a Space that reached the player would have left
    // it paused.
    EXPECT_EQ(sound()->phase(), PlaybackPhase::Playing) << "a field keeps its Space";
}

TEST_F(RadioKeyboardTest, theSongListsKeysMoveASelectionAndEnterPlaysTheRow) {
    playRadio(songs({"A", "B", "C", "D", "E", "F", "G", "H"}));
    auto* list = dynamic_cast<stage::ListControl*>(stage().findByPath(kRadio + "/list"));
    ASSERT_NE(list, nullptr);
    stage().setFocus(list);
    press(Stage::kEndKey);
    // With 8 rows the last index is 7; if 5 rows were visible, the first visible one would have to
    // be 3.
    EXPECT_EQ(list->firstVisibleRow(), 8 - list->visibleRowCount()) << "the last row scrolled into view";
    // selectedIndex() stays on the row that plays while the keys move a selection of their own; it
    // follows only after Enter.
    EXPECT_EQ(list->selectedIndex(), 0) << "moving the selection plays nothing yet";
    press(Stage::kUpKey);
    press(Stage::kEnterKey);
    passRestart();
    // End went to index 7 and Up to 6, which is G, the seventh title.
    EXPECT_EQ(list->selectedIndex(), 6);
    EXPECT_EQ(reportedTitles(), (std::vector<std::string>{"A", "G"}))
        << "Enter does what a tap on the row does";
    press(Stage::kHomeKey);
    EXPECT_EQ(list->firstVisibleRow(), 0);
}

TEST_F(RadioKeyboardTest, theVolumeMovesByAStepAndTheSeekBarByFiveSeconds) {
    fake.sounds.setDefaultFile(file(200'000));
    playRadio(songs({"A"}));
    sound()->completeDownload();
    fake.clock.advance(20'000);

    stage::SliderStop& volume = sliderAt(kRadio + "/volumeSlider");
    stage().setFocus(stage().findByPath(kRadio + "/volumeSlider"));
    EXPECT_DOUBLE_EQ(volume.value(), 80);
    press(Stage::kRightKey);
    EXPECT_DOUBLE_EQ(volume.value(), 85);
    EXPECT_EQ(volume.spokenValue(), "85%");
    press(Stage::kDownKey);
    press(Stage::kLeftKey);
    // Each arrow key is worth 5: Right took 80 to 85, then Down and Left together bring it to 75.
    EXPECT_DOUBLE_EQ(volume.value(), 75);
    press(Stage::kHomeKey);
    EXPECT_DOUBLE_EQ(volume.value(), 0);
    fake.clock.advance(100);
    EXPECT_DOUBLE_EQ(sound()->volume(), 0) << "the sound follows the knob the keys moved";
    press(Stage::kEndKey);
    EXPECT_DOUBLE_EQ(volume.value(), volume.maximum());

    stage().setFocus(stage().findByPath(kRadio + "/trackScrubber"));
    const int before = sound()->positionMs();
    press(Stage::kRightKey);
    passRestart();
    // The song plays on during the 100 ms of passRestart(), so the tolerance has to be wider than
    // that.
    EXPECT_NEAR(sound()->positionMs(), before + 5000, 150);
    EXPECT_EQ(sound()->phase(), PlaybackPhase::Playing);
    press(Stage::kHomeKey);
    passRestart();
    EXPECT_LT(sound()->positionMs(), 200) << "Home goes back to the start";
}

} // namespace
