/*
 * Checks the text cache against Qt's own text drawing and counts how often it lays a text out.
 * Texts are painted in red on black, and the bounds of the coloured pixels are compared with those
 * that QPainter::drawText leaves; where the question is whether anything was drawn at all, the
 * size of a recorded QPicture answers it. The layout counts are taken between beginPaint() and
 * endPaint(), whose argument tells a whole paint from a partial one, while the placing tests call
 * draw() alone.
 */
#include "qt/ShapedTextCache.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>

namespace {

// The rectangle of the pixels a text coloured, or an empty one.
QRect inkOf(const QImage& image) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The pen is red, so the red channel alone tells ink from background; the threshold
            // leaves out the faintest pixels of smoothed edges.
            if (qRed(image.pixel(x, y)) > 100) {
                // Uniting with a null rectangle gives the other one, so the first pixel found
                // starts the bounds and a picture without ink returns an empty rectangle.
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

QFont testFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(18);
    return font;
}

template <class Draw> QImage drawn(Draw draw) {
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.scale(1.5, 1.5); // the stage's scale to the window
    painter.setPen(Qt::red);
    draw(painter);
    return image;
}

// Each flag places the text where QPainter::drawText puts it.
TEST(ShapedTextCacheTest, linesLandWhereDrawTextPutsThem) {
    // At the scale of 1.5 the 300 x 200 picture shows 200 x 133 units, and this area ends at 170,
    // 118, so the picture's edge does not cut it.
    const QRectF area(10, 8, 160, 110);
    const struct {
        int flags;
        const char* text;
    } cases[] = {
        {Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, "Night drive over the harbour bridge at dawn"},
        {Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, "Night drive over the harbour bridge at dawn"},
        {Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap, "Two\nlines"},
        {Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, "Play"},
        {Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, "One row\nof a list"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // A fresh cache for each case, so no layout from an earlier text or flag can be reused
        // here.
        qtplatform::ShapedTextCache cache;
        const QRect expected = inkOf(drawn([&](QPainter& p) {
            p.setFont(testFont());
            p.drawText(area, c.flags, text);
        }));
        const QRect actual =
            inkOf(drawn([&](QPainter& p) { cache.draw(p, area, c.flags, text, testFont()); }));
        // Two pictures without ink would agree with each other, so the reference must have some
        // before the comparison means anything.
        ASSERT_FALSE(expected.isEmpty()) << c.text;
        // The distance is the horizontal and vertical difference added up, in scaled pixels: one
        // off each way passes, two off one way and one the other does not.
        EXPECT_LE((actual.topLeft() - expected.topLeft()).manhattanLength(), 2)
            << c.text << " flags " << c.flags;
        EXPECT_LE((actual.bottomRight() - expected.bottomRight()).manhattanLength(), 2)
            << c.text << " flags " << c.flags;
    }
}

TEST(ShapedTextCacheTest, aTextIsLaidOutAgainOnlyWhenItsTextFontOrWidthChanges) {
    qtplatform::ShapedTextCache cache;
    const QRectF area(0, 0, 160, 40);
    const int flags = Qt::AlignLeft | Qt::TextWordWrap;
    auto paint = [&](const QRectF& where, const QString& text, const QFont& font, bool whole = true) {
        drawn([&](QPainter& p) {
            cache.beginPaint();
            cache.draw(p, where, flags, text, font);
            // Drawn alike in every paint, this text is laid out once, in the first; laying it out
            // again would push the counts below too high.
            cache.draw(p, area, flags, QStringLiteral("Still"), testFont());
            cache.endPaint(whole);
        });
    };
    paint(area, QStringLiteral("Radio"), testFont());
    EXPECT_EQ(cache.layoutsMade(), 2u);
    paint(area.translated(30, 12), QStringLiteral("Radio"), testFont());
    EXPECT_EQ(cache.layoutsMade(), 2u) << "moved, not changed";
    paint(area, QStringLiteral("Radio on"), testFont());
    QFont bold = testFont();
    bold.setBold(true);
    paint(area, QStringLiteral("Radio on"), bold);
    paint(area.adjusted(0, 0, -20, 0), QStringLiteral("Radio on"), bold);
    // The 2 layouts so far, then one each for the new text, the bold font and the width of 140
    // instead of 160.
    EXPECT_EQ(cache.layoutsMade(), 5u) << "text, font and width each lay it out again";
    EXPECT_EQ(cache.size(), 2) << "a whole paint drops the texts it no longer draws";
    // Only "Elsewhere" and "Still" are drawn here. The bold "Radio on" is not reached but stays,
    // which makes three.
    paint(area, QStringLiteral("Elsewhere"), testFont(), false);
    EXPECT_EQ(cache.size(), 3) << "a partial paint keeps what it did not reach";
}

// A redraw of an area that the text's box reaches but its letters do not draws nothing of it; one that
// reaches a letter, or the room just past it, draws the text.
TEST(ShapedTextCacheTest, aRedrawBesideTheLettersOfATextDrawsNoneOfIt) {
    qtplatform::ShapedTextCache cache;
    const QRectF box(10, 10, 180, 30);
    const int flags = Qt::AlignLeft | Qt::AlignTop;
    auto recorded = [&](const QRectF& clip, bool withText) {
        // A picture records the painter's commands, so its size grows with what is drawn.
        // Comparing two recordings under the same clip cancels out what the clip itself adds.
        QPicture picture;
        QPainter painter(&picture);
        painter.setClipRect(clip);
        if (withText) {
            cache.draw(painter, box, flags, QStringLiteral("Li"), testFont());
        }
        painter.end();
        return picture.size();
    };
    const QRect ink = inkOf(drawn([&](QPainter& p) { cache.draw(p, box, flags, "Li", testFont()); }));
    ASSERT_FALSE(ink.isEmpty());
    // The ink is measured in scaled pixels, while the box and the clips are in the painter's own
    // units.
    const double inkRight = ink.right() / 1.5;
    // The box ends at 190, so this clip from 150 to 190 lies inside it, and only the letters' own
    // extent can rule the text out.
    const QRectF farRight(150, 10, 40, 30);
    ASSERT_GT(farRight.left(), inkRight + 20);
    EXPECT_EQ(recorded(farRight, true), recorded(farRight, false)) << "nothing of the text is drawn";
    const QRectF justPast(inkRight + 1, 10, 10, 30);
    EXPECT_GT(recorded(justPast, true), recorded(justPast, false)) << "the room next to a letter is drawn";
    const QRectF overALetter(12, 10, 10, 30);
    EXPECT_GT(recorded(overALetter, true), recorded(overALetter, false));
}

} // namespace
