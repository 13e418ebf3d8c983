/*
 * Checks what a screen reader is told about a stage: which controls it meets, in which order, and
 * the role, name and value range of each. Small layouts are laid out so that captions lie beside
 * the controls they name, and the reader functions are asked directly about the result. Sliders
 * and countdowns are followed as their values change, the countdown by moving the fake clock. Two
 * fixtures share the work, one with a form of mixed controls and one with a countdown between
 * captions.
 */
#include "StageFixture.h"

#include "platform/stage/ControlKinds.h"
#include "platform/stage/Controls.h"
#include "platform/stage/Countdown.h"
#include "platform/stage/ReaderTree.h"
#include "platform/stage/SliderStop.h"
#include "platform/stage/Stage.h"

#include <string>
#include <vector>

namespace {

using stage::ReaderRole;

class ReaderTreeTest : public StageFixture {
protected:
    void SetUp() override {
        // Besides the controls to be found, the form holds things a reader must not meet: a text
        // with nothing in it, a picture not loaded and a bare rect. The captions lie close to what
        // they name: email_cap ends at 38, just above the field at 40, and cover_cap starts at
        // 404, just below the picture that ends at 400.
        addLayout(R"(
clip Form frames=1
text email_cap frames=1 at=40,20 size=200,18 text="E-mail"
input email frames=1 at=40,40 size=200,30
text pass_cap frames=1 at=40,80 size=200,18 text="Password"
input pass frames=1 at=40,100 size=200,30 password
text empty frames=1 at=40,140 size=200,18
clip panel frames=1 at=0,160 class=Panel
picture cover frames=1 at=40,300 size=100,100
text cover_cap frames=1 at=40,404 size=100,18 text="The new album"
list songs frames=1 at=40,440 size=200,44 row-height=22
rect - frames=1 at=0,500 size=10,10 fill=#ffffff
clip volume frames=1 at=40,520 class=Panel
)");
        // Both panel and volume are of this class, so volume has a bio2 button inside as well.
        addLayout("clip Panel frames=1\nbutton bio2 frames=1 at=0,0 size=100,40 text=\"Biography\"\n",
                  "panel.layout");
        root = start("Form");
        ASSERT_NE(root, nullptr);
        root->find<stage::ListControl>("songs")->addItem({"One", {}});
        stage::SliderStop::Model model;
        model.label = "Volume";
        model.value = [] { return 0.5; };
        // The focus stop is what sets volume apart from panel: with it the clip reads as one
        // slider, without it a clip is looked through. The clip takes ownership of the stop.
        root->clip("volume")->setFocusStop(std::make_unique<stage::SliderStop>(std::move(model)));
    }
    stage::Clip* root = nullptr;
};

TEST_F(ReaderTreeTest, aReaderSeesEachShownControlByRoleAndNameWithPlainClipsSeeThrough) {
    struct Seen {
        std::string path;
        ReaderRole role;
        std::string name;
    };
    std::vector<Seen> seen;
    for (stage::DisplayObject* object : stage::readerChildren(*root)) {
        seen.push_back({object->path(), stage::readerRole(*object), stage::readerName(*object)});
    }
    // The order counts, as the rows are compared by index. bio2 stands in the place of its panel,
    // which has no row itself, and songs has an empty name because no caption lies by it.
    const std::vector<Seen> expected = {
        {"Form/email_cap", ReaderRole::Text, "E-mail"},
        {"Form/email", ReaderRole::Entry, "E-mail"},
        {"Form/pass_cap", ReaderRole::Text, "Password"},
        {"Form/pass", ReaderRole::PasswordEntry, "Password"},
        {"Form/panel/bio2", ReaderRole::Button, "Biography"},
        {"Form/cover_cap", ReaderRole::Text, "The new album"},
        {"Form/songs", ReaderRole::List, ""},
        {"Form/volume", ReaderRole::Slider, "Volume"},
    };
    // Stops the test on a different count, so the loop below cannot index past the end of seen.
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].path, expected[i].path);
        EXPECT_EQ(seen[i].role, expected[i].role) << expected[i].path;
        EXPECT_EQ(seen[i].name, expected[i].name) << expected[i].path;
    }
    // The Panel class put a bio2 button in volume, yet it is not offered, because the slider
    // stands for everything inside it.
    EXPECT_TRUE(stage::readerChildren(*root->clip("volume")).empty()) << "the slider's knob is the slider";
    // Neither panel nor Form above it has a role of its own, so the search upwards ends with null.
    EXPECT_EQ(stage::readerParent(*root->clip("panel")->button("bio2")), nullptr)
        << "a plain clip is no reader's parent";
}

TEST_F(ReaderTreeTest, aPictureReadsAsItsCaptionOnceLoadedAndALinkWhenItAnswersTaps) {
    auto* cover = root->picture("cover");
    EXPECT_EQ(stage::readerRole(*cover), ReaderRole::None) << "an empty holder shows nothing";
    // No picture has been loaded in between: the click handler alone turns None into Link.
    cover->setOnClick([] {});
    EXPECT_EQ(stage::readerRole(*cover), ReaderRole::Link);
    EXPECT_EQ(stage::readerName(*cover), "The new album");
    root->find<stage::TextField>("cover_cap")->setText("");
    EXPECT_EQ(stage::readerName(*cover), "Picture, opens on a press") << "never its instance name";
}

} // namespace

namespace {

using stage::ReaderRole;

// A countdown text between two captions, and another, bare, with no caption near it. The name read
// out is put together from the caption above, the seconds left and the unit below.
class CountdownReaderTest : public StageFixture {
protected:
    void SetUp() override {
        addLayout(R"(
clip Closing frames=1
text cap frames=1 at=20,100 size=440,20 text="The app closes in"
text left frames=1 at=190,122 size=100,52 text="--"
text unit frames=1 at=20,176 size=440,20 text="seconds"
text bare frames=1 at=20,300 size=100,52
button stay frames=1 at=20,400 size=100,40 text="Stay"
)");
        root = start("Closing");
        ASSERT_NE(root, nullptr);
    }
    stage::Clip* root = nullptr;
};

TEST_F(CountdownReaderTest, aCountdownReadsAsAProgressBarOfTheSecondsLeftNamedByItsCaptions) {
    stage::Countdown countdown(*root);
    int zeros = 0;
    countdown.start("left", 5, [&] { ++zeros; });
    auto* left = root->text("left");
    EXPECT_EQ(left->text(), "--") << "the text keeps what it shows until the first second has gone";
    EXPECT_EQ(stage::readerRole(*left), ReaderRole::Progress);
    struct Step {
        int advanceMs;
        std::string name;
        double value;
    };
    // The steps add up: after 0, 1000, 1999, 5000 and 10000 ms the seconds left are 5, 4, 4, 0 and
    // 0. The 999 step stops one millisecond short of the next second, and the last one shows that
    // time past the end neither goes below 0 nor calls back again.
    for (const Step& step : std::vector<Step>{{0, "The app closes in 5 seconds", 5},
                                              {1000, "The app closes in 4 seconds", 4},
                                              {999, "The app closes in 4 seconds", 4},
                                              {3001, "The app closes in 0 seconds", 0},
                                              {5000, "The app closes in 0 seconds", 0}}) {
        fake.clock.advance(step.advanceMs);
        EXPECT_EQ(stage::readerName(*left), step.name);
        const auto range = stage::readerRange(*left);
        ASSERT_TRUE(range.has_value());
        EXPECT_EQ(range->value, step.value) << step.name;
        EXPECT_EQ(range->minimum, 0);
        EXPECT_EQ(range->maximum, 5) << "against the whole span";
        EXPECT_FALSE(range->settable);
    }
    EXPECT_EQ(left->text(), "0");
    EXPECT_EQ(zeros, 1);
    EXPECT_FALSE(countdown.isRunning());

    // The same countdown is started again once it has run out, now on another text and with no
    // callback. One of its two seconds passes, which also tests the singular "second".
    countdown.start("bare", 2, {});
    fake.clock.advance(1000);
    EXPECT_EQ(stage::readerName(*root->text("bare")), "1 second left") << "without captions";
    EXPECT_FALSE(stage::takesFocus(*root->text("bare"))) << "the keyboard passes a countdown by";
    EXPECT_EQ(stage::readerRange(*root->text("cap")), std::nullopt) << "a plain text has no value";
}

TEST_F(ReaderTreeTest, aSliderReadsItsRangeAndCountsOnlyTheFansMoves) {
    double volume = 40;
    stage::SliderStop::Model model;
    model.label = "Volume";
    model.maximum = [] { return 100.0; };
    model.step = 5;
    model.value = [&] { return volume; };
    // The slider keeps no value of its own here: it reads and writes volume through these two
    // functions, so a change made outside is seen at the next question.
    model.setValue = [&](double v) { volume = v; };
    auto* clip = root->clip("volume");
    clip->setFocusStop(std::make_unique<stage::SliderStop>(std::move(model)));
    // This plain pointer is to the stop the clip owns, so it is used only until the seek model's
    // stop replaces that one.
    auto* slider = static_cast<stage::SliderStop*>(clip->focusStop());
    volume = 55; // moved by something else than the fan: a media key, a song that plays
    EXPECT_EQ(slider->movesByTheFan(), 0);
    // One step up from 55 gives 60, written back through setValue. Only this key press is counted,
    // not the assignment before it.
    EXPECT_TRUE(slider->keyPressed(stage::Stage::kRightKey));
    EXPECT_EQ(slider->movesByTheFan(), 1);
    const auto range = stage::readerRange(*clip);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->value, 60);
    EXPECT_EQ(range->maximum, 100);
    EXPECT_EQ(range->step, 5);
    EXPECT_TRUE(range->settable);

    stage::SliderStop::Model seek;
    seek.maximum = [] { return 180'000.0; };
    seek.step = 5'000;
    seek.value = [] { return 65'000.0; };
    // The values a reader gets are divided by this unit: 65000, 180000 and 5000 ms become 65, 180
    // and 5 seconds, while the model itself stays in milliseconds.
    seek.readerUnit = 1000;
    clip->setFocusStop(std::make_unique<stage::SliderStop>(std::move(seek)));
    const auto inSeconds = stage::readerRange(*clip);
    ASSERT_TRUE(inSeconds.has_value());
    EXPECT_EQ(inSeconds->value, 65) << "a seek bar of milliseconds reads in seconds";
    EXPECT_EQ(inSeconds->maximum, 180);
    EXPECT_EQ(inSeconds->step, 5);
}

} // namespace
