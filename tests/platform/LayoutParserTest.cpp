/*
 * Feeds small layout texts to the parser, the library and the whole check, and compares the
 * problems they report. The parser turns a text into a clip, styles and errors, going on after a
 * faulty line. The library keeps layouts by class name and can put off parsing one until it is
 * looked up. The check then sets the library against a registry of what classes need, which finds
 * faults no single layout can show, such as a class that does not exist. Where a test counts the
 * problems as well, it also shows that the sound lines beside the faulty ones raise none.
 */
#include "platform/stage/LayoutParser.h"
#include "platform/stage/LayoutCheck.h"
#include "platform/stage/LayoutLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Matches a part of a line, so a test can name what matters in a message and leave out the file
// and line before it.
bool anyContains(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& line : lines) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(LayoutParserTest, readsFramesLabelsControlsAndSettings) {
    // The text begins with an empty line and a comment, which are skipped. The map at the end
    // supplies the settings that `${...}` in a value stands for.
    auto result = stage::parseLayout(R"(
# the member screen, cut down
clip MemberScreen frames=11
label 3 login
text art_id at=10,-20.5 size=100,20 text="${ARTIST_ID}" style=small
input password_txt frames=3 at=40,300 size=400,36 password
button submit_btn frames=3-5 at=40,600 size=180,44 text="Log \"in\"" fill=#d04a2a radius=6
clip myBG frames=all at=0,0 class=ThemeBackground
)",
                                     "MemberScreen.layout", {{"ARTIST_ID", "demo01"}});
    // The message after `<<` is evaluated only when the assertion fails, so `front()` is not
    // called on an empty list.
    ASSERT_TRUE(result.errors.empty()) << result.errors.front();
    ASSERT_TRUE(result.clip);
    const auto& clip = *result.clip;
    EXPECT_EQ(clip.frameCount, 11);
    EXPECT_EQ(clip.frameOfLabel("login"), 3);
    // Controls keep the order of the file. The label line is not one of them, though it stands
    // between the clip line and the first control.
    ASSERT_EQ(clip.controls.size(), 4u);
    EXPECT_EQ(clip.controls[0].text, "demo01");
    EXPECT_DOUBLE_EQ(clip.controls[0].y, -20.5);
    EXPECT_EQ(clip.controls[0].frames.last, 11) << "no frames= means every frame";
    EXPECT_TRUE(clip.controls[1].hasFlag("password"));
    EXPECT_EQ(clip.controls[2].text, "Log \"in\"");
    // The six digits of the colour get a full alpha of ff in front. The `#` inside a value does
    // not start a comment.
    EXPECT_EQ(clip.controls[2].art.fill, 0xffd04a2au);
    EXPECT_EQ(clip.controls[2].frames.first, 3);
    EXPECT_EQ(clip.controls[2].frames.last, 5);
    EXPECT_EQ(clip.controls[3].className, "ThemeBackground");
}

TEST(LayoutParserTest, readsTheWayBackAndStyleSkins) {
    auto screen = stage::parseLayout("clip HubScreen frames=16 back=sec_back,,bicc\n", "HubScreen.layout");
    ASSERT_TRUE(screen.errors.empty()) << screen.errors.front();
    // The empty name between the two commas is dropped, not kept as a control without a name.
    EXPECT_EQ(screen.clip->backControls, (std::vector<std::string>{"sec_back", "bicc"}));

    // The second style has two faults, and both are reported; the sound style before it is still
    // read.
    auto styles = stage::parseLayout("style button size=17 fill=#d04a2a radius=10 stroke=#44445a\n"
                                     "style broken fill=red radius=wide\n",
                                     "Styles.layout");
    const stage::TextStyle& button = styles.styles.at("button");
    EXPECT_EQ(button.fill, 0xffd04a2au);
    EXPECT_EQ(button.stroke, 0xff44445au);
    EXPECT_DOUBLE_EQ(button.strokeWidth, 1) << "a stroke without a width is one unit wide";
    EXPECT_DOUBLE_EQ(button.radius, 10);
    EXPECT_TRUE(anyContains(styles.errors, "bad fill colour 'red'"));
    EXPECT_TRUE(anyContains(styles.errors, "radius needs a number"));
}

TEST(LayoutParserTest, twoControlsOfOneNameOnOneFrameAreReportedWithClipFrameAndName) {
    auto result = stage::parseLayout("clip Hub frames=6\n"
                                     "button back frames=1-3 at=0,0 size=1,1\n"
                                     "button back frames=4-6 at=0,0 size=1,1\n"
                                     "text back frames=3 at=0,0 size=1,1\n",
                                     "Hub.layout");
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_EQ(result.errors[0], "clip Hub frame 3: two controls named 'back' (Hub.layout lines 2 and 4)");
}

TEST(LayoutParserTest, faultyLinesAreReportedWithFileAndLine) {
    struct Case {
        std::string line;
        std::string message;
    };
    // The clip line put before each of these gives it four frames, so 1..4 is the valid range;
    // frame 0 falls outside because frames count from 1.
    const std::vector<Case> cases = {
        {"text t frames=0 at=0,0", "is not a range within 1..4"},
        {"text t frames=3-9", "is not a range within 1..4"},
        {"label 7 far", "on frame 7, which the clip lacks"},
        {"blob t", "unknown kind 'blob'"},
        {"text t at=1", "at needs X,Y"},
        {"text t text=\"open", "unclosed quote"},
        {"text t text=\"${NOPE}\"", "unknown setting ${NOPE}"},
        {"clip c at=0,0", "needs class=ClassName"},
        {"rect - fill=red", "bad fill colour 'red'"},
        {"text 9lives", "is not a control name"},
        // A key or flag the kind does not take is refused, naming clip and control.
        {"text t at=0,0 colr=#ffffff", "clip Clip, text 't': unknown key 'colr' for kind text"},
        {"input pw at=0,0 passwrd", "clip Clip, input 'pw': unknown flag 'passwrd' for kind input"},
        {"rect - at=0,0 class=Panel", "clip Clip, rect '-': unknown key 'class' for kind shape"},
        {"value v at=0,0", "clip Clip, value 'v': unknown key 'at' for kind value"},
        {"value v hidden", "clip Clip, value 'v': unknown flag 'hidden' for kind value"},
        {"image - at=0,0 size=4,4", "image needs image=PATH"},
        // Numbers are finite.
        {"text t at=nan,0", "at needs X,Y"},
        {"rect - at=0,0 size=inf,4", "size needs W,H"},
        {"rect - opacity=nan", "opacity is between 0 and 1"},
        {"rect - radius=-inf", "radius needs a number"},
    };
    for (const auto& c : cases) {
        auto result = stage::parseLayout("clip Clip frames=4\n" + c.line + "\n", "Clip.layout");
        // Exactly one error: a faulty line must not set off further complaints about itself or
        // about the clip.
        ASSERT_EQ(result.errors.size(), 1u) << c.line;
        EXPECT_TRUE(result.errors[0].rfind("Clip.layout line 2: ", 0) == 0) << result.errors[0];
        EXPECT_NE(result.errors[0].find(c.message), std::string::npos) << result.errors[0];
    }
}

// A layout given unparsed is parsed when its class is first looked up, and its problems are reported from
// then on; a whole check parses every one. Styles are parsed at once.
TEST(LayoutLibraryTest, anUnparsedLayoutIsParsedOnItsFirstLookUp) {
    const std::string broken = "# a comment first\n\nclip Later frames=2\nbutton go at=0,0 size=nan,20\n";
    const std::string styles = "style plain size=12\n";
    stage::LayoutLibrary layouts;
    layouts.addUnparsed(broken, "Later.layout");
    layouts.addUnparsed(styles, "Styles.layout");
    // The library knows the name Later without having parsed the layout, though a comment and a
    // blank line stand before the clip line.
    EXPECT_FALSE(layouts.isParsed("Later"));
    EXPECT_TRUE(layouts.hasStyle("plain"));
    EXPECT_EQ(layouts.classNames(), (std::vector<std::string>{"Later"}));
    EXPECT_TRUE(layouts.errors().empty()) << "Later's problem is not known before it is parsed";

    const stage::ClipLayout* later = layouts.find("Later");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->frameCount, 2);
    EXPECT_TRUE(layouts.isParsed("Later"));
    EXPECT_TRUE(anyContains(layouts.errors(), "Later.layout line 4: clip Later, button 'go'"));
    // The same address both times, so a caller may hold on to the first result across a second
    // look-up.
    EXPECT_EQ(layouts.find("Later"), later) << "parsed once";

    stage::LayoutLibrary unchecked;
    unchecked.addUnparsed(broken, "Later.layout");
    // Nothing has looked up Later in this library, so the check itself has to parse it to find the
    // problem.
    EXPECT_TRUE(anyContains(stage::checkLayouts(unchecked, stage::ClipRegistry()), "Later.layout line 4"));
}

TEST(LayoutLibraryTest, aClassDescribedTwiceIsReportedWhetherParsedOrNot) {
    // The second layout is added unparsed in both rounds, so the clash has to show from the class
    // name alone. `errors()` is read before `find`, which could otherwise have caused the parsing
    // that reveals it.
    for (const bool firstUnparsed : {false, true}) {
        stage::LayoutLibrary layouts;
        const std::string first = "clip Twice frames=1\n";
        const std::string second = "clip Twice frames=2\n";
        if (firstUnparsed) {
            layouts.addUnparsed(first, "One.layout");
        } else {
            layouts.add(first, "One.layout");
        }
        layouts.addUnparsed(second, "Two.layout");
        EXPECT_TRUE(anyContains(layouts.errors(), "Two.layout: clip Twice is described twice"))
            << firstUnparsed;
        // The first description stays in force: one frame, not the two of the second.
        EXPECT_EQ(layouts.find("Twice")->frameCount, 1) << firstUnparsed;
    }
}

TEST(LayoutCheckTest, clipAskingForControlsItsLayoutLacksIsReported) {
    stage::LayoutLibrary layouts;
    layouts.add("clip Screen frames=3\nlabel 2 second\ntext status_txt frames=1-2 at=0,0 size=1,1\n"
                "text submit_btn frames=3 at=0,0 size=1,1\nclip x at=0,0 class=Nowhere\n",
                "Screen.layout");
    stage::ClipRegistry registry;
    // Each requirement gives a name, a kind and the first and last frame where the class needs it.
    // `status_txt` is laid out on 1-2 but needed on 1-3, so frame 3 alone is reported;
    // `submit_btn` is there on frame 3 but as the wrong kind. The last list holds labels the code
    // uses, of which the layout has "second" but not "done".
    registry.add("Screen", nullptr,
                 {{"status_txt", stage::ControlKind::Text, {1, 3}},
                  {"submit_btn", stage::ControlKind::Button, {3, 3}},
                  {"email", stage::ControlKind::Input, {2, 2}}},
                 {"second", "done"});
    // Registered without a layout, the opposite case to Nowhere, which a layout places but nobody
    // describes.
    registry.add("Unlaid", nullptr, {});
    auto problems = stage::checkLayouts(layouts, registry);
    EXPECT_TRUE(anyContains(problems, "clip Screen frame 3: layout lacks the control 'status_txt'"));
    EXPECT_TRUE(
        anyContains(problems, "clip Screen frame 3: layout places a text where the clip needs a button"));
    EXPECT_TRUE(anyContains(problems, "clip Screen frame 2: layout lacks the control 'email'"));
    EXPECT_TRUE(anyContains(problems, "clip Unlaid: no layout file describes it"));
    EXPECT_TRUE(anyContains(problems, "unknown class Nowhere"));
    EXPECT_TRUE(anyContains(problems,
                            "Screen.layout line 1: clip Screen lacks the label 'done' that its code names"));
    EXPECT_EQ(problems.size(), 6u) << "the label it has is no problem";
}

TEST(LayoutCheckTest, requirementsByLabelFollowTheLayoutsNumbering) {
    stage::LayoutLibrary layouts;
    // The open state moved from frame 3 to frame 5: a class that names its frames by label is unaffected.
    layouts.add("clip Drawer frames=6\nlabel 1 closed\nlabel 2 opening\nlabel 5 open\n"
                "rect panel frames=2-5 at=0,0 size=1,1\nbutton ext frames=5 at=0,0 size=1,1\n"
                "button lone frames=5 at=0,0 size=1,1\n",
                "Drawer.layout");
    stage::ClipRegistry registry;
    // A span end may be a label or a number. "opening" to "open" becomes frames 2 to 5, which
    // `panel` covers, and "open" alone is frame 5. `lone` is needed from "open" to 6, so it lacks
    // frame 6.
    registry.add("Drawer", nullptr,
                 {{"panel", stage::ControlKind::Shape, {"opening", "open"}},
                  {"ext", stage::ControlKind::Button, {"open"}},
                  {"lone", stage::ControlKind::Button, {"open", 6}},
                  {"gone", stage::ControlKind::Button, {"closing"}}});
    const auto problems = stage::checkLayouts(layouts, registry);
    EXPECT_TRUE(anyContains(problems, "clip Drawer frame 6: layout lacks the control 'lone'"));
    // A label that is missing leaves no frame to look at, so the problem names the label and the
    // control waiting on it, instead of reporting the control as absent from some frame.
    EXPECT_TRUE(anyContains(problems,
                            "Drawer.layout line 1: clip Drawer lacks the label 'closing' on which its code "
                            "needs 'gone'"));
    EXPECT_EQ(problems.size(), 2u) << "spans given by label resolve to the frames the layout gives them";
}

TEST(LayoutCheckTest, aClipThatReturnsToItsParentIsToldALabelTheParentHas) {
    stage::LayoutLibrary layouts;
    // The three placements differ in `return-to` alone: a label Host has, none at all, and one
    // Host lacks.
    layouts.add("clip Host frames=2\nlabel 2 menu\n"
                "clip good frames=1 at=0,0 class=Player return-to=menu\n"
                "clip untold frames=1 at=0,0 class=Player\n"
                "clip astray frames=1 at=0,0 class=Player return-to=nowhere\n",
                "Host.layout");
    layouts.add("clip Player frames=1\n", "Player.layout");
    stage::ClipRegistry registry;
    // The last argument marks Player as a class that returns to its parent, which is what makes
    // `return-to` necessary wherever it is placed.
    registry.add("Player", nullptr, {}, {}, true);
    const auto problems = stage::checkLayouts(layouts, registry);
    EXPECT_TRUE(
        anyContains(problems, "clip Host frame 1: gives no return-to to the Player placed as 'untold'"));
    EXPECT_TRUE(
        anyContains(problems, "clip Host frame 1: lacks the label nowhere to return to from 'astray'"));
    // The label is looked for in the parent that places the clip: "menu" is a label of Host, while
    // Player has no labels at all.
    EXPECT_EQ(problems.size(), 2u);
}

} // namespace

namespace {

TEST(LayoutCheckTest, scrollingLinesNameClassesThatExist) {
    stage::LayoutLibrary layouts;
    layouts.add("clip Screen frames=1\n"
                "list tracks at=0,0 size=100,100 row=Missing row-height=20\n"
                "list known at=0,0 size=100,100 row=Row\n"
                "clip wall at=0,0 size=100,100 class=ScrollView content=Gone elastic\n"
                "clip fine at=0,0 size=100,100 class=ScrollView content=Row\n",
                "Screen.layout");
    layouts.add("clip Row frames=1\n", "Row.layout");
    // The parser sees one layout at a time and accepts any class name here; whether Missing and
    // Gone exist comes out only in the check across layouts.
    ASSERT_TRUE(layouts.errors().empty()) << layouts.errors().front();
    // The registry is empty, so Row counts as known merely by having a layout.
    const auto problems = stage::checkLayouts(layouts, stage::ClipRegistry());
    EXPECT_TRUE(
        anyContains(problems, "clip Screen frame 1: lists rows of unknown class Missing in 'tracks'"));
    EXPECT_TRUE(
        anyContains(problems, "clip Screen frame 1: scrolls content of unknown class Gone in 'wall'"));
    EXPECT_EQ(problems.size(), 2u) << "ScrollView is the toolkit's own class";
}

} // namespace
