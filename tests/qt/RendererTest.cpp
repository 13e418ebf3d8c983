/*
 * Checks how a stage described by layout text is drawn and operated: through StageRenderer into an
 * image, and through StageWidget on an offscreen window. A test adds its layouts, calls start()
 * with a screen's name and gets the root clip, through which it changes what is shown. In the
 * widget, design coordinates are scaled and letterboxed, and syncInputs() brings line edits and
 * accessible children up to date with the stage. The repaint tests take a whole picture, spoil a
 * copy with magenta, paint only some areas again and compare the two pixel by pixel.
 */
#include "qt/StageRenderer.h"

#include "StageFixtureQt.h"
#include "platform/stage/Controls.h"
#include "platform/stage/CountdownGauge.h"
#include "platform/stage/SliderStop.h"
#include "platform/stage/VideoSurface.h"
#include "qt/QtPicture.h"
#include "qt/StageAccessibility.h"
#include "qt/StageWidget.h"
#include "qt/VideoCover.h"

#include <QAccessible>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {

// Pixels of `image` inside `area` whose colour is within `tolerance` of `colour`.
int pixelsNear(const QImage& image, const QRect& area, QColor colour, int tolerance = 40) {
    // The three channel differences are added up before the comparison: (240, 240, 10) against
    // (255, 255, 0) gives 15 + 15 + 10 = 40 and still counts by default. QRect's right and bottom
    // are its last pixels, so both loops include them.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <=
                tolerance) {
                ++n;
            }
        }
    }
    return n;
}

// The tests sample points worked out from these numbers, so moving an item means moving its
// checks. The masked rect spans 250 to 450 by 350 to 550, but only the window's 300 to 350 by 400
// to 450 may show it.
const char* kScreen = R"(
style big size=40 colour=#ffff00 bold
style label size=20 colour=#ffffff align=centre
clip Screen frames=2
rect - at=0,0 size=480,800 fill=#202040
rect red at=20,20 size=100,60 fill=#ff0000
ellipse dot at=200,20 size=80,80 fill=#00ff00 stroke=#0000ff stroke-width=4
text title at=20,120 size=440,60 style=big text="HELLO"
html rich at=20,200 size=440,80 style=big text="<b>RICH</b> <img src='http://127.0.0.1:9/x.png'>"
button go frames=1 at=20,300 size=200,60 fill=#d04a2a text="GO" style=label
rect window at=300,400 size=50,50 fill=#000000
rect masked at=250,350 size=200,200 fill=#ff00ff mask=window
input email at=20,600 size=300,40 style=label fill=#ffffff
)";

class RendererTest : public QtStageFixture {};

TEST_F(RendererTest, aLayoutRendersToAPngWhosePixelsShowItsArtTextAndMasks) {
    addLayout(kScreen);
    ASSERT_TRUE(start("Screen"));
    qtplatform::StageRenderer renderer;
    // At scale 1 a design unit is one pixel, so the points below are the layout's own coordinates.
    const QImage rendered = renderer.renderImage(*stageUnderTest, 1.0, {});
    const std::string file = dataDir.file("screen.png");
    // Written and read back, so the checks look at what the PNG file holds and not at the image in
    // memory.
    ASSERT_TRUE(rendered.save(QString::fromStdString(file), "PNG"));
    const QImage image(QString::fromStdString(file));
    ASSERT_EQ(image.size(), QSize(480, 800));

    EXPECT_EQ(image.pixelColor(70, 50), QColor(255, 0, 0)) << "rect fill";
    EXPECT_EQ(image.pixelColor(10, 10), QColor(0x20, 0x20, 0x40)) << "background rect";
    EXPECT_EQ(image.pixelColor(240, 60), QColor(0, 255, 0)) << "ellipse centre";
    // The patch begins at the ellipse's leftmost point, x = 200, and lies around its middle, y =
    // 60. Curves are smoothed, so a near colour somewhere in it is enough.
    EXPECT_GT(pixelsNear(image, QRect(200, 58, 6, 6), QColor(0, 0, 255)), 0)
        << "ellipse stroke at its left edge";
    // Inside the bounding box but 38 units from the centre both ways, about 54 in all, where the
    // radius is 40.
    EXPECT_EQ(image.pixelColor(202, 22), QColor(0x20, 0x20, 0x40)) << "outside the ellipse's curve";
    EXPECT_GT(pixelsNear(image, QRect(20, 120, 200, 50), QColor(255, 255, 0)), 200) << "yellow title text";
    // The text box reaches to x = 460 but the word ends before 300, so colour here would mean a
    // stretched or repeated text.
    EXPECT_EQ(pixelsNear(image, QRect(300, 120, 160, 50), QColor(255, 255, 0)), 0)
        << "text stays in its words";
    EXPECT_GT(pixelsNear(image, QRect(20, 200, 200, 50), QColor(255, 255, 0)), 150) << "HTML text";
    EXPECT_EQ(image.pixelColor(30, 310), QColor(0xd0, 0x4a, 0x2a)) << "button skin";
    EXPECT_GT(pixelsNear(image, QRect(90, 310, 60, 40), QColor(255, 255, 255)), 30) << "button label";
    EXPECT_EQ(image.pixelColor(325, 425), QColor(255, 0, 255)) << "inside the mask";
    // This point lies in the masked rect and outside the window, so the background must show.
    EXPECT_EQ(image.pixelColor(270, 370), QColor(0x20, 0x20, 0x40)) << "outside the mask";
    // Also inside the window, whose own fill is black: magenta here shows that the mask only cuts
    // and does not paint.
    EXPECT_EQ(image.pixelColor(320, 402), QColor(255, 0, 255)) << "the mask itself is never drawn";
    EXPECT_EQ(image.pixelColor(30, 610), QColor(255, 255, 255)) << "input background";
}

TEST_F(RendererTest, htmlNeverFetchesTheResourcesItNames) {
    qttest::LocalServer server;
    // The route takes every path, so any request at all is counted. Handlers run apart from the
    // test's thread, hence the atomic.
    std::atomic<int> requests{0};
    server.routes().Get(".*", [&](const httplib::Request&, httplib::Response& r) {
        ++requests;
        r.set_content("x", "text/plain");
    });
    server.start();
    // An image and a stylesheet point at the counting server, and another image at a local file.
    // The counter can only speak for the first two.
    addLayout("clip Screen\nhtml rich at=0,0 size=400,200 text=\"<img src='" + server.url("/a.png") +
              "'><link rel=stylesheet href='" + server.url("/s.css") + "'><img src='/etc/hostname'>hi\"\n");
    ASSERT_TRUE(start("Screen"));
    qtplatform::StageRenderer renderer;
    renderer.renderImage(*stageUnderTest, 1.0, {});
    // A fetch might only be queued by the drawing. Without this time on the event loop, a count of
    // zero would prove little.
    qttest::spin(200);
    EXPECT_EQ(requests.load(), 0);
}

TEST_F(RendererTest, picturesAreDrawnAtTheirOwnSize) {
    // 40 by 30, on purpose unlike the 10 by 10 holder in the layout, so that the two sizes can be
    // told apart.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(0, 128, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Declared after the PNG bytes, so the server has stopped before the bytes its route refers to
    // are gone.
    qttest::LocalServer server;
    server.routes().Get("/cover.png", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content(png.toStdString(), "image/png");
    });
    server.start();

    addLayout("clip Screen\nrect - at=0,0 size=480,800 fill=#000000\npicture cover at=100,100 size=10,10\n");
    stage::Clip* root = start("Screen");
    ASSERT_TRUE(root);
    root->picture("cover")->load(server.url("/cover.png"));
    // Loading goes over the network and finishes on the event loop, so drawing at once would miss
    // the picture.
    ASSERT_TRUE(qttest::waitUntil([&] { return root->picture("cover")->isLoaded(); }));
    qtplatform::StageRenderer renderer;
    const QImage image = renderer.renderImage(*stageUnderTest, 2.0, {});
    // At scale 2 the picture covers pixels 200 to 280 by 200 to 260. The points tested are one
    // just inside the first corner, one just inside the last at 278, 258, and one just past the
    // right edge at 282.
    EXPECT_EQ(image.pixelColor(2 * 100 + 2, 2 * 100 + 2), QColor(0, 128, 255));
    EXPECT_EQ(image.pixelColor(2 * 139, 2 * 129), QColor(0, 128, 255)) << "40 x 30, not the holder's 10 x 10";
    EXPECT_EQ(image.pixelColor(2 * 141, 2 * 100 + 2), QColor(0, 0, 0));
}

class StageWidgetTest : public QtStageFixture {};

TEST_F(StageWidgetTest, theStageIsLetterboxedAndTapsLandOnTheScaledControl) {
    addLayout(kScreen);
    stage::Clip* root = start("Screen");
    ASSERT_TRUE(root);
    int clicks = 0;
    root->onClick("go", [&] { ++clicks; });
    qtplatform::StageWidget widget(*stageUnderTest);
    // Twice as wide as the design's aspect: bands left and right, scale 1.
    widget.resize(1200, 800);
    widget.show();
    ASSERT_TRUE(qttest::waitUntil([&] { return widget.hasPainted(); }));
    // The height allows a scale of 800 / 800 = 1 and the width 1200 / 480 = 2.5; the smaller one
    // wins. The stage is then 480 wide, which leaves (1200 - 480) / 2 = 360 on each side.
    const QPointF origin = widget.toWidget(stage::Point{0, 0});
    EXPECT_DOUBLE_EQ(origin.x(), 360);
    EXPECT_DOUBLE_EQ(origin.y(), 0);

    const QImage shot = widget.grab().toImage();
    EXPECT_EQ(shot.pixelColor(100, 400), QColor(0, 0, 0)) << "letterbox band";
    EXPECT_EQ(shot.pixelColor(360 + 70, 50), QColor(255, 0, 0));

    // A tap is a press and a release at one point; on release no button is held any more, hence
    // NoButton. sendEvent() delivers directly, so the click count can be read right after.
    auto tap = [&](QPointF at) {
        QMouseEvent down(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &up);
    };
    // Less the band this is design point 30, 310, inside the button's 20 to 220 by 300 to 360.
    tap(QPointF(360 + 30, 310));
    EXPECT_EQ(clicks, 1);
    tap(QPointF(30, 310)); // the same design point without the band's offset misses
    EXPECT_EQ(clicks, 1);
}

TEST_F(StageWidgetTest, inputFieldsAreLineEditsThatFollowTheirFields) {
    // The frame ranges drive the end of this test: both fields on frame 1, only the email on frame
    // 2 and none on frame 3.
    addLayout(R"(
style label size=20 colour=#ffffff
clip Screen frames=3
input email frames=1-2 at=20,600 size=300,40 style=label
input password_txt frames=1 at=20,660 size=300,40 style=label password
)");
    stage::Clip* root = start("Screen");
    ASSERT_TRUE(root);
    std::vector<int> keys;
    root->setOnKey([&](int code) { keys.push_back(code); });
    qtplatform::StageWidget widget(*stageUnderTest);
    widget.resize(960, 1600); // scale 2
    widget.show();
    // Called by hand so that the line edits can be looked up at once, without waiting for the
    // event loop.
    widget.syncInputs();
    auto* email = root->input("email");
    auto* password = root->input("password_txt");
    QLineEdit* emailEdit = widget.lineEditFor(email);
    QLineEdit* passwordEdit = widget.lineEditFor(password);
    ASSERT_TRUE(emailEdit && passwordEdit);
    // Each number is the layout's times two: 20, 600, 300, 40 become 40, 1200, 600, 80, and the
    // 20-unit font becomes 40 pixels. The widget has the design's aspect, so no band is added.
    EXPECT_EQ(emailEdit->geometry(), QRect(40, 1200, 600, 80));
    EXPECT_EQ(emailEdit->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(passwordEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(emailEdit->font().pixelSize(), 40);

    // Typed text reaches the field; the logic's changes reach the line edit.
    emailEdit->setFocus();
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(emailEdit, &a);
    EXPECT_EQ(email->text(), "a");
    email->setText("fan@example.com");
    // This direction takes effect through the event loop, so it is waited for, while the typed
    // letter above reached the field at once.
    ASSERT_TRUE(qttest::waitUntil([&] { return emailEdit->text() == "fan@example.com"; }));

    // Enter inside a line edit reaches the stage as character code 13.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(emailEdit, &enter);
    // Exactly one code: the letter typed before went into the field and was not reported as a key
    // of the stage.
    EXPECT_EQ(keys, std::vector<int>{13});

    // Moves, hiding and leaving the frame.
    email->setPosition(40, 500);
    ASSERT_TRUE(qttest::waitUntil([&] { return emailEdit->geometry() == QRect(80, 1000, 600, 80); }));
    email->setVisible(false);
    ASSERT_TRUE(qttest::waitUntil([&] { return !emailEdit->isVisible(); }));
    email->setVisible(true);
    ASSERT_TRUE(qttest::waitUntil([&] { return emailEdit->isVisible(); }));
    root->gotoAndStop(2);
    // A field that leaves the frame loses its line edit, and the lookup then answers null.
    ASSERT_TRUE(qttest::waitUntil([&] { return widget.lineEditFor(password) == nullptr; }));
    // The same widget must be kept across frames. A new one would lose the fan's focus and cursor.
    EXPECT_EQ(widget.lineEditFor(root->input("email")), emailEdit) << "the same field on frames 1 and 2";
    EXPECT_EQ(emailEdit->text(), "fan@example.com");
    root->gotoAndStop(3);
    // Looks for child widgets and not through lineEditFor(), so a line edit left behind without
    // its field would be found too.
    ASSERT_TRUE(qttest::waitUntil([&] { return widget.findChildren<QLineEdit*>().isEmpty(); }));
}

} // namespace

namespace {

TEST_F(RendererTest, aFocusedControlHasARingAndAModalLayerDimsAllButItsOwner) {
    addLayout(R"(
style skin size=16 colour=#ffffff fill=#3a3a55 radius=10
clip Screen frames=1
rect - at=0,0 size=480,800 fill=#808080
button styled at=20,20 size=200,60 style=skin text="A"
rect sheet at=100,400 size=200,200 fill=#00ff00
clip slider at=40,700 class=Knob
)");
    // The slider above names this clip as its class; what it shows is a track of 300 by 10, placed
    // at 40, 700.
    addLayout(R"(
clip Knob frames=1
rect track at=0,0 size=300,10 fill=#202020
)");
    stage::Clip* root = start("Screen");
    ASSERT_TRUE(root);
    qtplatform::StageRenderer renderer;
    auto* button = root->button("styled");
    qtplatform::StageRenderer::Options options;
    // The renderer takes the focused control from its options, so the ring can be tested without a
    // widget or real focus.
    options.focused = button;
    QImage image = renderer.renderImage(*stageUnderTest, 1.0, options);
    EXPECT_EQ(image.pixelColor(30, 50), QColor(0x3a, 0x3a, 0x55)) << "a button takes its style's skin";
    // The strip covers rows 16 to 18, just above the button's top edge at 20. The second strip,
    // from row 90, lies clear of its bottom edge at 80 and must have no ring.
    EXPECT_GT(pixelsNear(image, QRect(60, 16, 100, 3), QColor(0xff, 0xd2, 0x7a)), 50) << "the focus ring";
    EXPECT_EQ(pixelsNear(image, QRect(60, 90, 100, 10), QColor(0xff, 0xd2, 0x7a)), 0);
    // A clip has no size of its own: its ring goes round what it shows.
    options.focused = root->clip("slider");
    image = renderer.renderImage(*stageUnderTest, 1.0, options);
    // The track starts at y = 700, so its ring is looked for in rows 695 to 697, across the middle
    // of its width.
    EXPECT_GT(pixelsNear(image, QRect(100, 695, 200, 3), QColor(0xff, 0xd2, 0x7a)), 100)
        << "the slider's ring";

    auto* sheet = root->child("sheet");
    stageUnderTest->openModal(*sheet, [] {});
    // Empty options, so no ring is drawn and the dimming is all that can change the picture.
    image = renderer.renderImage(*stageUnderTest, 1.0, {});
    EXPECT_EQ(image.pixelColor(200, 500), QColor(0, 255, 0)) << "the owner is drawn over the dimming";
    // The background's red is 0x80 undimmed, so a value under 0x60 can only come from the layer in
    // between.
    EXPECT_LT(image.pixelColor(10, 10).red(), 0x60) << "what lies behind is dimmed";
    // Closing must undo the dimming fully: the check that follows wants the exact grey back.
    stageUnderTest->closeModal(*sheet);
    image = renderer.renderImage(*stageUnderTest, 1.0, {});
    EXPECT_EQ(image.pixelColor(10, 10), QColor(0x80, 0x80, 0x80));
}

} // namespace

namespace {

TEST_F(StageWidgetTest, theArrowAndPageKeysReachTheFocusedListAsTheStagesKeyNames) {
    // The list is 44 high with rows of 22, so two of its four rows show at a time.
    addLayout(R"(
clip Screen frames=1
list songs frames=1 at=20,20 size=200,44 row-height=22
)");
    stage::Clip* root = start("Screen");
    ASSERT_TRUE(root);
    auto* list = root->find<stage::ListControl>("songs");
    for (const char* title : {"One", "Two", "Three", "Four"}) {
        list->addItem({title, {}});
    }
    std::vector<int> chosen;
    list->setOnSelect([&](int row) { chosen.push_back(row); });
    qtplatform::StageWidget widget(*stageUnderTest);
    widget.resize(480, 800);
    widget.show();
    // The stage holds the focus, while the key events go to the widget, which has to pass them on
    // to the focused control.
    stageUnderTest->setFocus(list);
    auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    };
    press(Qt::Key_End);
    // With four rows and two visible, the last full view starts at row 4 - 2 = 2.
    EXPECT_EQ(list->firstVisibleRow(), 2);
    press(Qt::Key_Up);
    press(Qt::Key_Home);
    press(Qt::Key_Down);
    press(Qt::Key_PageDown);
    press(Qt::Key_Return);
    // From the last row the keys go to 2, to 0 by Home, to 1, and by Page Down to 3, where Return
    // chooses. Only one entry may be there, so moving alone does not report a selection.
    EXPECT_EQ(chosen, std::vector<int>{3});
}

TEST_F(StageWidgetTest, theWidgetsAccessibleChildrenAreTheShownControlsWithRolesNamesAndActions) {
    addLayout(R"(
clip Screen frames=2
text cap frames=1 at=20,20 size=200,18 text="Password"
input pass frames=1 at=20,40 size=200,30 password
button go frames=1-2 at=20,80 size=100,40 text="Go"
rect - frames=1 at=0,0 size=10,10 fill=#ffffff
)");
    stage::Clip* root = start("Screen");
    ASSERT_TRUE(root);
    int pressed = 0;
    root->onClick("go", [&] { ++pressed; });
    qtplatform::StageWidget widget(*stageUnderTest);
    widget.resize(480, 800);
    widget.show();
    // This sync makes the line edit, and the one after setText() brings the text into it. Both
    // come before the accessible tree is asked for.
    widget.syncInputs();
    root->input("pass")->setText("secret-words");
    widget.syncInputs();
    QAccessibleInterface* stageFace = QAccessible::queryAccessibleInterface(&widget);
    ASSERT_NE(stageFace, nullptr);
    // Caption, field and button count; the rect is mere decoration and is not offered to readers.
    ASSERT_EQ(stageFace->childCount(), 3);
    QAccessibleInterface* caption = stageFace->child(0);
    QAccessibleInterface* field = stageFace->child(1);
    QAccessibleInterface* button = stageFace->child(2);
    EXPECT_EQ(caption->role(), QAccessible::StaticText);
    ASSERT_NE(caption->textInterface(), nullptr);
    EXPECT_EQ(caption->textInterface()->text(0, -1), "Password");
    EXPECT_EQ(field->object(), widget.lineEditFor(root->input("pass")));
    // The field has no name in the layout text; it takes the words of the caption just above it.
    EXPECT_EQ(field->text(QAccessible::Name), "Password");
    EXPECT_TRUE(field->state().passwordEdit);
    EXPECT_FALSE(field->text(QAccessible::Value).contains("secret")) << "the password is never read back";
    EXPECT_EQ(stageFace->indexOfChild(field), 1);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), "Go");
    EXPECT_EQ(button->parent(), stageFace);
    EXPECT_TRUE(button->state().focusable);
    const QRect area = button->rect();
    // The widget has the design's size, so the button's 100 by 40 come out unscaled.
    EXPECT_EQ(area.size(), QSize(100, 40));
    ASSERT_NE(button->actionInterface(), nullptr);
    // Acts as a screen reader would, and must end in the same click handler as a tap.
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressed, 1);

    root->gotoAndStop(2);
    widget.syncInputs();
    EXPECT_EQ(stageFace->childCount(), 1) << "the tree follows the frame";
    // Compared as pointers: a reader may hold on to the interface, so it must not be replaced
    // while its control stays on stage.
    EXPECT_EQ(stageFace->child(0), button) << "a control that stays keeps its interface";
}

// What readers are told as the focus moves and values change, caught where the AT-SPI bridge would take it.
class HeardEvents {
public:
    // The name is copied when the event comes, because the object may be called something else
    // later, as the countdown is.
    struct Heard {
        QAccessible::Event type;
        QString name;
    };
    HeardEvents() {
        // The listener takes the events in place of their usual receiver and holds this object's
        // address, so the destructor has to take it away again. That is also why copying is
        // forbidden.
        qtplatform::StageAccessibility::listenInstead([this](QAccessibleEvent& event) {
            QAccessibleInterface* iface = event.accessibleInterface();
            // An event may come without an interface; it is then kept under an empty name.
            m_heard.push_back({event.type(), iface ? iface->text(QAccessible::Name) : QString()});
        });
    }
    ~HeardEvents() { qtplatform::StageAccessibility::listenInstead(nullptr); }
    HeardEvents(const HeardEvents&) = delete;
    HeardEvents& operator=(const HeardEvents&) = delete;
    // How many events of this type were told of the object named so, since the last take().
    int count(QAccessible::Event type, const QString& name) const {
        return static_cast<int>(std::count_if(m_heard.begin(), m_heard.end(), [&](const Heard& h) {
            return h.type == type && h.name == name;
        }));
    }
    void take() { m_heard.clear(); }

private:
    std::vector<Heard> m_heard;
};

TEST_F(StageWidgetTest, aReaderHearsAListsCurrentRowTheFansSliderMovesAndACountdownOnceASecond) {
    addLayout(R"(
clip Screen frames=1
list songs frames=1 at=20,20 size=200,66 row-height=22 reads="Songs"
clip seek frames=1 at=20,120 class=Bar
text cap frames=1 at=20,200 size=200,18 text="Closes in"
text left frames=1 at=20,220 size=200,40
)");
    // Gives the "seek" clip above its class, and with it something to show.
    layouts.add("clip Bar frames=1\nrect - frames=1 at=0,0 size=200,10 fill=#ffffff\n", "bar.layout");
    stage::Clip* root = start("Screen");
    ASSERT_TRUE(root);
    auto* list = root->find<stage::ListControl>("songs");
    for (const char* title : {"One", "Two", "Three"}) {
        list->addItem({title, {}});
    }
    // The model reads and writes this variable by reference, so the test can move the song on by
    // itself and see what a key press does to it.
    double positionMs = 0;
    stage::SliderStop::Model model;
    model.label = "Position";
    model.maximum = [] { return 60'000.0; };
    model.step = 5'000;
    model.value = [&] { return positionMs; };
    model.setValue = [&](double ms) { positionMs = ms; };
    root->clip("seek")->setFocusStop(std::make_unique<stage::SliderStop>(std::move(model)));
    // Built before the widget, so it hears the widget's events from the first one and is still
    // there when the widget goes.
    HeardEvents events;
    qtplatform::StageWidget widget(*stageUnderTest);
    widget.resize(480, 800);
    widget.show();
    widget.syncInputs();
    // Each press ends with a sync, so the events it causes can be counted straight away.
    auto press = [&](Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
        widget.syncInputs();
    };

    list->setSelectedIndex(1); // the song that plays
    // Drops what the selection itself caused, so that the count below covers the move of the focus
    // alone.
    events.take();
    stageUnderTest->setFocus(list);
    widget.syncInputs();
    EXPECT_EQ(events.count(QAccessible::Focus, "Two"), 1) << "the focus goes to the list's current row";
    QAccessibleInterface* stageFace = QAccessible::queryAccessibleInterface(&widget);
    QAccessibleInterface* songs = stageFace->child(0);
    ASSERT_EQ(songs->role(), QAccessible::List);
    EXPECT_EQ(songs->text(QAccessible::Name), "Songs");
    EXPECT_FALSE(songs->state().focused) << "one thing has the focus: the row";
    // Rows count from 0, so child 1 is "Two". The focus may be claimed by the row only, not by the
    // list as well.
    EXPECT_TRUE(songs->child(1)->state().focused);
    EXPECT_EQ(stageFace->focusChild(), songs->child(1));
    press(Qt::Key_Down);
    EXPECT_EQ(events.count(QAccessible::Focus, "Three"), 1);

    stageUnderTest->setFocus(root->clip("seek"));
    widget.syncInputs();
    events.take();
    // Ten syncs of 40 ms each move the position to 400 ms. A reader told of each would never fall
    // silent while a song plays.
    for (int frame = 0; frame < 10; ++frame) {
        positionMs += 40; // the song plays on
        widget.syncInputs();
    }
    EXPECT_EQ(events.count(QAccessible::ValueChanged, "Position"), 0) << "the seek bar moving by itself";
    press(Qt::Key_Right);
    EXPECT_EQ(events.count(QAccessible::ValueChanged, "Position"), 1) << "the fan's move";
    // The 400 ms played plus one step of 5,000: the key starts from where the song is now.
    EXPECT_EQ(positionMs, 5'400);

    auto* left = root->text("left");
    left->setFocusStop(std::make_unique<stage::CountdownGauge>());
    // The cast holds because the line above has just set a stop of this very type.
    auto* seconds = static_cast<stage::CountdownGauge*>(left->focusStop());
    seconds->show(3, 3);
    widget.syncInputs();
    QAccessibleInterface* gauge = nullptr;
    // Searched for by role, so the test does not depend on the gauge's place among the children.
    for (int i = 0; i < stageFace->childCount(); ++i) {
        if (stageFace->child(i)->role() == QAccessible::ProgressBar) {
            gauge = stageFace->child(i);
        }
    }
    ASSERT_NE(gauge, nullptr) << "a countdown is a progress bar";
    ASSERT_NE(gauge->valueInterface(), nullptr);
    EXPECT_EQ(gauge->valueInterface()->currentValue().toInt(), 3);
    EXPECT_EQ(gauge->valueInterface()->maximumValue().toInt(), 3);
    events.take();
    // Two numbers with 24 syncs each give 48 syncs, which may lead to just two events.
    for (int shown = 2; shown >= 1; --shown) {
        seconds->show(shown, 3);
        for (int frame = 0; frame < 24; ++frame) {
            widget.syncInputs();
        }
    }
    EXPECT_EQ(gauge->valueInterface()->currentValue().toInt(), 1);
    // The name is the caption and the number shown. The events below can be told apart by it, as
    // each kept the name of its moment.
    EXPECT_EQ(gauge->text(QAccessible::Name), "Closes in 1");
    EXPECT_EQ(events.count(QAccessible::ValueChanged, "Closes in 2"), 1) << "once a second, not once a frame";
    EXPECT_EQ(events.count(QAccessible::ValueChanged, "Closes in 1"), 1);
}

} // namespace

namespace {

// A video between what is drawn before it (a background, a band across its edge, a text wholly under it)
// and after it (a badge over its corner); in `Faded` a video is seen through half opacity.
const char* kVideoScreen = R"(
style label size=20 colour=#ffffff
clip Screen
rect - at=0,0 size=480,800 fill=#203040
rect band at=0,280 size=480,40 fill=#c0a000
text under at=150,400 size=200,40 style=label text="UNDER"
video tv at=60.3,200.7 size=360.4,300.2
rect badge at=380,180 size=60,60 fill=#ff0000
)";
const char* kFadedScreen = R"(
clip Player
video tv at=60,200 size=360,300
)";
// The half opacity sits on the clip that holds the player, not on the video, so finding a cover
// has to look at the parents too.
const char* kFaded = R"(
clip Faded
rect - at=0,0 size=480,800 fill=#203040
clip player at=0,0 class=Player opacity=0.5
)";

} // namespace

TEST_F(StageWidgetTest, aRepaintOfAVideoDrawsTheSamePixelsWithoutWhatItHides) {
    addLayout(kVideoScreen);
    addLayout(kFadedScreen);
    addLayout(kFaded);
    stage::Clip* root = start("Screen");
    ASSERT_TRUE(root);
    qtplatform::StageWidget widget(*stageUnderTest);
    widget.resize(720, 1200); // scale 1.5, fractional edges
    widget.show();
    ASSERT_TRUE(qttest::waitUntil([&] { return widget.hasPainted(); }));
    // Both pictures are brought to one format so that raw pixel values can be compared.
    const QImage whole = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);

    const stage::Rect bounds = root->child("tv")->globalBounds();
    // The surface's edges fall inside pixels, at about 90.45 and 631.05 across; rounding outwards
    // takes in the pixels it covers only in part.
    const QRect repainted = widget.designToWidget()
                                .mapRect(QRectF(bounds.x, bounds.y, bounds.width, bounds.height))
                                .toAlignedRect();
    // The area asked about is one design unit larger all round, so the whole surface lies in it.
    const auto cover = qtplatform::VideoCover::find(
        *stageUnderTest, stage::Rect{bounds.x - 1, bounds.y - 1, bounds.width + 2, bounds.height + 2},
        widget.designToWidget());
    ASSERT_FALSE(cover.isEmpty());
    EXPECT_EQ(cover.surface(), root->child("tv"));
    // Pixels the surface fills only in part still show what lies beneath, so the hidden part may
    // not reach beyond the repainted one.
    EXPECT_TRUE(repainted.contains(cover.hiddenPixels()));

    // What the last picture left, where the surface is, is drawn over: nothing of it shows through.
    QImage again = whole.copy();
    {
        QPainter scribble(&again);
        scribble.fillRect(repainted, QColor(255, 0, 255));
    }
    // The region is drawn at its own top left corner, so each pixel lands where it was. With no
    // render flags, neither the window background nor child widgets are drawn, only the widget's
    // own painting.
    widget.render(&again, repainted.topLeft(), QRegion(repainted), {});
    int differing = 0;
    for (int y = repainted.top(); y <= repainted.bottom(); ++y) {
        for (int x = repainted.left(); x <= repainted.right(); ++x) {
            differing += again.pixel(x, y) != whole.pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0) << "of " << repainted.width() * repainted.height() << " pixels";
    EXPECT_EQ(again.pixelColor(widget.toWidget(stage::Point{400, 200}).toPoint()), QColor(255, 0, 0))
        << "the badge drawn after the video stays over it";

    // A surface seen through half opacity, or under a modal layer, hides nothing.
    ASSERT_TRUE(start("Faded"));
    // The area lies well inside the video, so only the opacity of the clip around it can make the
    // answer empty.
    EXPECT_TRUE(
        qtplatform::VideoCover::find(*stageUnderTest, stage::Rect{100, 250, 10, 10}, widget.designToWidget())
            .isEmpty());
}

namespace {

// The same meter is shown faded, plain and nested in a holder, next to rounded corners and a text:
// the shapes that a partial painting can easily get wrong.
const char* kPanels = R"(
clip Panels frames=1
rect - at=10,10 size=460,300 fill=#24243a radius=12
clip faded at=40,40 class=Meter opacity=0.5
clip plain at=80,40 class=Meter
clip held at=300,400 class=Holder
text - at=120,200 size=200,30 text="Now playing"
)";
// Two rects that overlap: the red one covers the top quarter of the green one, so the drawing
// order shows.
const char* kMeter =
    "clip Meter frames=1\nrect - at=0,0 size=10,40 fill=#3fbf5f\nrect - at=0,0 size=10,10 fill=#e04030\n";
const char* kHolder = "clip Holder frames=1\nrect - at=0,0 size=100,100 fill=#ff00ff radius=20\n"
                      "clip inner at=50,50 class=Meter\n";

// Painting part of the stage again gives, inside that part, the pixels a whole painting gives.
TEST_F(RendererTest, aPartialRedrawMatchesTheWholeDrawingInsideItsArea) {
    addLayout(kPanels);
    layouts.add(kMeter, "meter.layout");
    layouts.add(kHolder, "holder.layout");
    ASSERT_TRUE(layouts.errors().empty()) << layouts.errors().front();
    ASSERT_TRUE(start("Panels"));
    qtplatform::StageRenderer renderer;
    const double scale = 1.5;
    const QImage whole = renderer.renderImage(*stageUnderTest, scale, {});
    // A clip's opacity reaches what it holds; a clip without one draws its children as they are.
    EXPECT_EQ(whole.pixelColor(QPoint(85 * 1.5, 65 * 1.5)), QColor("#3fbf5f"));
    // Half of #3fbf5f over the panel's #24243a: red (63 + 36) / 2, green (191 + 36) / 2 and blue
    // (95 + 58) / 2 give about 49, 113, 76, which is #31714c. The tolerance of 6 takes up the
    // rounding.
    EXPECT_EQ(pixelsNear(whole, QRect(QPoint(45 * 1.5, 65 * 1.5), QSize(1, 1)), QColor(0x31, 0x71, 0x4c), 6),
              1)
        << whole.pixelColor(QPoint(45 * 1.5, 65 * 1.5)).name().toStdString();
    const stage::Rect areas[] = {
        {30, 30, 80, 30},    // in the panel's straight middle, over a faded and a plain clip
        {12, 12, 20, 20},    // over the panel's rounded corner
        {100, 190, 60, 20},  // through a text
        {300, 280, 170, 40}, // across the panel's lower edge and its corner
        {340, 440, 30, 30},  // a clip inside a clip
        {290, 390, 15, 15},  // a rounded corner outside the panel
    };
    for (const stage::Rect& area : areas) {
        // Starts black and not as a copy of the whole, so anything the partial painting leaves out
        // shows as a difference.
        QImage part(whole.size(), QImage::Format_ARGB32_Premultiplied);
        part.fill(Qt::black);
        QPainter painter(&part);
        painter.scale(scale, scale);
        // Set after the scaling, so it is in design units like the area. The clip bounds what is
        // painted, and options.area below tells the renderer which part is wanted.
        painter.setClipRect(QRectF(area.x, area.y, area.width, area.height));
        qtplatform::StageRenderer::Options options;
        options.area = area;
        renderer.paint(painter, *stageUnderTest, options);
        painter.end();
        // One pixel is taken off each side, because an area's edge can cut through a pixel: 290 +
        // 15 = 305 lies at 457.5. Such a pixel is painted only in part and cannot match.
        const QRect pixels = QRectF(area.x * scale, area.y * scale, area.width * scale, area.height * scale)
                                 .toAlignedRect()
                                 .adjusted(1, 1, -1, -1);
        int differing = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                const QColor a = whole.pixelColor(x, y), b = part.pixelColor(x, y);
                // Smoothed edges may differ by a rounding step, so up to 6 over the three channels
                // passes.
                if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                        std::abs(a.blue() - b.blue()) >
                    6) {
                    ++differing;
                }
            }
        }
        EXPECT_EQ(differing, 0) << "area " << area.x << "," << area.y << " " << area.width << "x"
                                << area.height;
    }
}

// A repaint of areas far apart draws each of them as a whole painting does, and nothing between them.
TEST_F(StageWidgetTest, areasRepaintedApartEachShowWhatAWholePaintingShows) {
    addLayout(kPanels);
    layouts.add(kMeter, "meter.layout");
    layouts.add(kHolder, "holder.layout");
    ASSERT_TRUE(start("Panels"));
    qtplatform::StageWidget widget(*stageUnderTest);
    widget.resize(720, 1200); // scale 1.5, fractional edges
    widget.show();
    ASSERT_TRUE(qttest::waitUntil([&] { return widget.hasPainted(); }));
    const QImage whole = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // Over the faded meter and the panel's corner, and over the clip inside a clip far below.
    const QRect first = widget.toWidget(stage::Rect{12, 12, 80, 60}).toAlignedRect();
    // At scale 1.5 this is 75 by 75 pixels at 495, 645, while the first area starts at 18, 18, so
    // a wide stretch lies between the two.
    const QRect second = widget.toWidget(stage::Rect{330, 430, 50, 50}).toAlignedRect();
    const QRegion repainted = QRegion(first) + QRegion(second);
    QImage again = whole.copy();
    {
        QPainter scribble(&again);
        // The whole copy is spoilt, not only the two areas, so that a stray pixel anywhere outside
        // them shows.
        scribble.fillRect(again.rect(), QColor(255, 0, 255));
    }
    // The offset is the corner of the box around both areas, which keeps every pixel in its place.
    widget.render(&again, repainted.boundingRect().topLeft(), repainted, {});
    int differing = 0;
    int drawnOutside = 0;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            if (repainted.contains(QPoint(x, y))) {
                differing += again.pixel(x, y) != whole.pixel(x, y);
            } else {
                // Magenta must survive here. Painting the box around both areas instead of the two
                // themselves would wipe it out in between.
                drawnOutside += again.pixelColor(x, y) != QColor(255, 0, 255);
            }
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(drawnOutside, 0);
}

// Counts a widget's paints and keeps the region of the last.
class PaintWatcher : public QObject {
public:
    // A filter sees the event before the widget does, and returning false lets the widget go on to
    // paint as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            lastRegion = static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
    int paints = 0;
    QRegion lastRegion;
};

// What a frame changes is painted before the event loop takes up anything posted during the frame: the
// frame costs the loop one turn, not one for the sync and another for the paint request. A change outside a
// frame is still painted on a later turn, once for all the changes of its handler.
TEST_F(StageWidgetTest, aFramesChangesArePaintedInTheFramesOwnTurnOfTheEventLoop) {
    addLayout(kScreen);
    stage::Clip* root = start("Screen");
    ASSERT_TRUE(root);
    qtplatform::StageWidget widget(*stageUnderTest);
    widget.resize(480, 800);
    widget.show();
    ASSERT_TRUE(qttest::waitUntil([&] { return widget.hasPainted(); }));
    // Lets the paints that follow showing the window run out before the watcher starts to count.
    qttest::spin(200);
    PaintWatcher watcher;
    widget.installEventFilter(&watcher);
    stage::DisplayObject* red = root->child("red");
    ASSERT_TRUE(red);

    std::vector<int> paintsBeforePosted;
    std::vector<QRegion> paintedBeforePosted;
    std::uint32_t fill = 0xff0000ff;
    // The subscription lasts as long as the returned tick is held, and the handler refers to
    // locals of this test.
    stage::FrameTick tick = stageUnderTest->subscribeFrameTick([&](const stage::FrameTime&) {
        stage::Art art = red->art();
        art.fill = fill;
        red->setArt(art);
        const int paintsAtChange = watcher.paints;
        // Posted during the frame, so it runs when the loop next takes up posted events. The count
        // at the change is captured by value, and the difference tells how many paints came in
        // between.
        QMetaObject::invokeMethod(
            &widget,
            [&, paintsAtChange] {
                paintsBeforePosted.push_back(watcher.paints - paintsAtChange);
                paintedBeforePosted.push_back(watcher.lastRegion);
            },
            Qt::QueuedConnection);
        // Flips 0xff0000ff to 0xffffffff and back, so each tick makes a real change and there is
        // always something to paint.
        fill ^= 0x00ffff00; // blue, then white, then blue...
    });
    ASSERT_TRUE(qttest::waitUntil([&] { return paintsBeforePosted.size() >= 3; }));
    // Ends the ticks, so that no frame can paint the change made outside a frame further down.
    tick = {};
    const QRect redArea = widget.toWidget(red->globalBounds()).toAlignedRect();
    for (std::size_t i = 0; i < paintsBeforePosted.size(); ++i) {
        // Exactly one: none would mean that the paint came on a later turn, two that a change was
        // painted twice.
        EXPECT_EQ(paintsBeforePosted[i], 1) << "frame " << i;
        // QRegion::contains(QRect) says only whether they meet.
        EXPECT_TRUE((QRegion(redArea) - paintedBeforePosted[i]).isEmpty()) << "frame " << i;
        // Something of the widget must be left over, or the frame repainted all of it for one
        // small rect.
        EXPECT_FALSE((QRegion(widget.rect()) - paintedBeforePosted[i]).isEmpty())
            << "frame " << i << ": only the change";
    }
    const QImage shown = widget.grab().toImage();
    // The last colour set must be on screen. The area is inset by 2 pixels to leave the edges out,
    // and more than half of its unshrunk size has to match.
    EXPECT_GT(pixelsNear(shown, redArea.adjusted(2, 2, -2, -2), QColor::fromRgba(red->art().fill), 10),
              redArea.width() * redArea.height() / 2);

    qttest::spin(100);
    const int paints = watcher.paints;
    bool postedRan = false;
    stage::Art art = red->art();
    art.fill = 0xff00ff00;
    red->setArt(art);
    // Posted after the change: it notes whether the paint count was still the same when it ran,
    // that is, whether the paint came later.
    QMetaObject::invokeMethod(
        &widget, [&] { postedRan = watcher.paints == paints; }, Qt::QueuedConnection);
    ASSERT_TRUE(qttest::waitUntil([&] { return watcher.paints > paints; }));
    EXPECT_TRUE(postedRan) << "a change outside a frame is painted on a later turn";
}

} // namespace

namespace {

// A player whose pictures the test hands over, as a live stream's worker does: each tells the surface that
// it shows a new picture.
class HandedPictures : public platform::VideoPlayer {
public:
    void setEvents(platform::VideoEvents events) override { m_events = std::move(events); }
    void setSource(const std::string& url) override { m_source = url; }
    void play() override {}
    void pause() override {}
    void seek(int) override {}
    void setMuted(bool muted) override { m_muted = muted; }
    void stop() override {}
    const std::string& source() const override { return m_source; }
    const platform::PlaybackState& playback() const override { return m_playback; }
    bool isMuted() const override { return m_muted; }
    std::shared_ptr<const platform::Picture> currentFrame() const override { return m_frame; }

    // A picture of `size` whose colours change with `seed` from pixel to pixel.
    void hand(QSize size, int seed) {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // Masking with 255 keeps each channel in range. With seed 40, the pixel at 10, 3
                // gets red 110, green 15 + 120 = 135 and blue 9. Neighbours differ, so a copy
                // shifted by a pixel would be seen.
                image.setPixel(x, y, qRgb((x * 7 + seed) & 255, (y * 5 + seed * 3) & 255, (x ^ y) & 255));
            }
        }
        // The 320 by 240 stay the same whatever size is handed over, and all pictures of this
        // player share one wanted size.
        m_frame = std::make_shared<qtplatform::QtPicture>(image, QSize(320, 240), m_wanted);
        // A player may be handed a picture before anyone listens. The frame is stored first, so a
        // listener that asks for it gets the new one.
        if (m_events.onFrame) {
            m_events.onFrame();
        }
    }

private:
    platform::VideoEvents m_events;
    std::string m_source;
    platform::PlaybackState m_playback;
    bool m_muted = false;
    std::shared_ptr<const platform::Picture> m_frame;
    std::shared_ptr<qtplatform::WantedPictureSize> m_wanted =
        std::make_shared<qtplatform::WantedPictureSize>();
};

// The regions the widget is asked to paint.
class PaintedRegions : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // Every region is kept, not just the last, and is copied because the event exists only
            // while it is delivered.
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        }
        return false;
    }
    std::vector<QRegion> regions;
};

const char* kChannel = R"(
clip Channel
rect - at=0,0 size=480,800 fill=#203040
rect band at=0,280 size=480,40 fill=#c0a000
clip holder at=863.7,273.05 class=Holder
text status at=60,300 size=360,24 text=""
)";
// Empty on purpose: the test puts the video surface in.
const char* kChannelHolder = "clip Holder\n";

} // namespace

// A picture copied pixel for pixel repaints only the pixels it is copied to, and draws there what a whole
// paint draws; a badge over it is still drawn.
TEST_F(StageWidgetTest, aPictureCopiedAsItIsRepaintsOnlyItsPixelsAndLooksAsAWholePaint) {
    addLayout(kChannel);
    addLayout(kChannelHolder);
    for (const bool badge : {false, true}) {
        SCOPED_TRACE(badge ? "under a badge" : "alone");
        // Starts the screen anew, so the surface and badge of the pass before are not on it.
        stage::Clip* root = start("Channel");
        ASSERT_TRUE(root);
        auto player = std::make_unique<HandedPictures>();
        // The surface takes over the player below. This plain pointer stays good while the surface
        // lives, and it is how the test hands over pictures.
        HandedPictures* pictures = player.get();
        auto surface = std::make_shared<stage::VideoSurface>(std::move(player));
        // At 60, 200 as a screen's places sum up: a hair off.
        surface->setPosition(-803.7, -73.05);
        surface->setSize(360, 300);
        surface->setScaling(stage::VideoSurface::Scaling::Fill);
        root->clip("holder")->addChild(surface);
        if (badge) {
            // Added to the root after the holder, so it is drawn over the video.
            auto mark = std::make_shared<stage::Shape>();
            mark->setPosition(380, 180);
            mark->setSize(60, 60);
            stage::Art art = mark->art();
            art.fill = 0xffff0000;
            mark->setArt(art);
            root->addChild(mark);
        }
        qtplatform::StageWidget widget(*stageUnderTest);
        widget.resize(720, 1200); // scale 1.5: the surface is 540 x 450 pixels at 90, 300
        PaintedRegions painted;
        widget.installEventFilter(&painted);
        widget.show();
        ASSERT_TRUE(qttest::waitUntil([&] { return widget.hasPainted(); }));
        // The surface's 60, 200, 360, 300 times 1.5. Each edge falls on a whole pixel, so a
        // picture of 540 by 450 needs no scaling.
        const QRect copied(90, 300, 540, 450);
        // One pixel more on each side, for what a scaled picture may touch at its edges.
        const QRect withBand = QRect(90, 300, 540, 450).adjusted(-1, -1, 1, 1);

        // Scaled, then the first copied as it is, then the next: only the last leaves the band alone.
        const std::vector<std::pair<QSize, QRect>> steps = {
            {QSize(320, 240), withBand}, {copied.size(), withBand}, {copied.size(), copied}};
        // The second picture already fits, yet it still repaints the band, since the scaled one
        // before may have left colour there. The third follows a fitting one and may keep to its
        // own pixels.
        for (std::size_t i = 0; i < steps.size(); ++i) {
            painted.regions.clear();
            pictures->hand(steps[i].first, static_cast<int>(i) * 40);
            ASSERT_TRUE(qttest::waitUntil([&] { return !painted.regions.empty(); })) << "picture " << i;
            EXPECT_EQ(painted.regions.back().boundingRect(), steps[i].second) << "picture " << i;
        }

        // A blank status line over the picture draws nothing; the badge is drawn over it.
        const auto cover = qtplatform::VideoCover::find(*stageUnderTest, stage::Rect{60, 200, 360, 300},
                                                        widget.designToWidget());
        // With the badge in place the pixels are no longer the picture's alone, so the answer is
        // empty.
        EXPECT_EQ(cover.pictureOnlyPixels(), badge ? QRect() : copied);

        const QImage whole = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QImage again = whole.copy();
        {
            QPainter scribble(&again);
            scribble.fillRect(copied, QColor(255, 0, 255));
        }
        // Only the surface's pixels are painted again, over the magenta, and they have to match
        // the whole painting exactly.
        widget.render(&again, copied.topLeft(), QRegion(copied), {});
        int differing = 0;
        for (int y = copied.top(); y <= copied.bottom(); ++y) {
            for (int x = copied.left(); x <= copied.right(); ++x) {
                differing += again.pixel(x, y) != whole.pixel(x, y);
            }
        }
        EXPECT_EQ(differing, 0) << "of " << copied.width() * copied.height() << " pixels";
        // The point lies within the badge's 380 to 440 by 180 to 240. Without a badge it has to
        // show what the whole painting shows there.
        EXPECT_EQ(again.pixelColor(widget.toWidget(stage::Point{400, 200}).toPoint()),
                  badge ? QColor(255, 0, 0)
                        : whole.pixelColor(widget.toWidget(stage::Point{400, 200}).toPoint()));
    }
}
