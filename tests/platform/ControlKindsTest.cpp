/*
 * Builds one panel holding every layout word used here and checks what each becomes on the stage.
 * The first test goes through the kinds one by one. The second follows the value control, which
 * holds text like a field but has no place on the screen. Both start from the same freshly built
 * panel on frame 1.
 */
#include "StageFixture.h"

#include "platform/stage/ControlKinds.h"

#include <string>

namespace {

class Panel : public stage::Clip {};

// Everything but a_value is confined to frame 1, so moving to frame 2 leaves the value alone on
// the panel. It is also the only entry without a position or size.
const char* kEveryKindLayout = R"(
clip Panel frames=2
text a_text frames=1 at=0,0 size=10,10
html a_html frames=1 at=0,0 size=10,10
input an_input frames=1 at=0,0 size=10,10
button a_button frames=1 at=0,0 size=10,10
picture a_picture frames=1 at=0,0 size=10,10
advert an_advert frames=1 at=0,0 size=10,10
rect a_rect frames=1 at=0,0 size=10,10
ellipse an_ellipse frames=1 at=0,0 size=10,10
list a_list frames=1 at=0,0 size=10,10
scrollbar a_bar frames=1 at=0,0 size=10,10 target=a_list
video a_video frames=1 at=0,0 size=10,10
value a_value frames=all text="48.85"
)";

class ControlKindsTest : public StageFixture {
protected:
    void SetUp() override {
        registry.add("Panel", [] { return std::make_shared<Panel>(); }, {});
        addLayout(kEveryKindLayout);
        panel = start("Panel");
        ASSERT_NE(panel, nullptr);
    }
    stage::Clip* panel = nullptr;
};

TEST_F(ControlKindsTest, everyLayoutWordBuildsAnObjectOfItsKind) {
    // Twelve words map to nine kinds: text and html share Text, picture and advert share Picture,
    // rect and ellipse share Shape. What tells html and ellipse apart from their partners is
    // checked after the loop.
    const struct {
        const char* name;
        stage::ControlKind kind;
    } cases[] = {
        {"a_text", stage::ControlKind::Text},       {"a_html", stage::ControlKind::Text},
        {"an_input", stage::ControlKind::Input},    {"a_button", stage::ControlKind::Button},
        {"a_picture", stage::ControlKind::Picture}, {"an_advert", stage::ControlKind::Picture},
        {"a_rect", stage::ControlKind::Shape},      {"an_ellipse", stage::ControlKind::Shape},
        {"a_list", stage::ControlKind::List},       {"a_bar", stage::ControlKind::ScrollBar},
        {"a_video", stage::ControlKind::Video},     {"a_value", stage::ControlKind::Value},
    };
    for (const auto& c : cases) {
        const stage::DisplayObject* object = panel->child(c.name);
        ASSERT_NE(object, nullptr) << c.name;
        EXPECT_EQ(object->kind(), c.kind) << c.name;
        // Looks the kind up and expects its own row back, which catches a row filed under another
        // kind.
        EXPECT_EQ(stage::kindRow(c.kind).kind, c.kind) << c.name;
    }
    EXPECT_TRUE(panel->find<stage::TextField>("a_html")->isHtml());
    EXPECT_EQ(panel->child("an_ellipse")->art().shape, stage::Art::Shape::Ellipse);
    // The cast is needed for a fair comparison: the target is held as a Scrollable, whose address
    // inside the list object may differ from that of the DisplayObject.
    EXPECT_EQ(panel->find<stage::ScrollBar>("a_bar")->target().get(),
              dynamic_cast<stage::Scrollable*>(panel->child("a_list")));
}

TEST_F(ControlKindsTest, aValueIsReadAndWrittenLikeATextButNeverTapped) {
    EXPECT_EQ(panel->textOf("a_value"), "48.85");
    panel->setText("a_value", "2.35");
    EXPECT_EQ(panel->value("a_value")->text(), "2.35");
    EXPECT_EQ(fake.log.all(), "") << "a value is what the clip asked for";
    EXPECT_EQ(theStage().findByPath("Panel/a_value"), panel->child("a_value")) << "on automation paths";

    // Must come before the area and hit checks, since on frame 1 the other controls cover the
    // corner at 0,0.
    panel->gotoAndStop(2);
    // The text written on frame 1 is still there, not the 48.85 of the layout, so the frame change
    // did not build the value anew.
    EXPECT_EQ(panel->textOf("a_value"), "2.35") << "one object across its frames";
    EXPECT_TRUE(panel->localBounds().isEmpty()) << "it covers no area";
    EXPECT_EQ(theStage().hitTest({0, 0}), nullptr);
    EXPECT_FALSE(fake::tap(theStage(), "Panel/a_value"));
    EXPECT_EQ(stage::describeControl(*panel->child("a_value")),
              (stage::AutomationFields{{"text", std::string("2.35")}}));
}

} // namespace
