#pragma once

#include <QFont>
#include <QHashFunctions>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace qtplatform {

// Plain texts laid out once and drawn again from their layout: shaping a text (HarfBuzz, font fallback, line
// breaking) costs far more than drawing its glyphs, and most of a stage's texts stay the same from one paint
// to the next. A layout is made again only when its text, font, width or flags change.
//
// draw() places the lines as QPainter::drawText(area, flags, text) does: '\n' breaks a line (a space with
// Qt::TextSingleLine), Qt::TextWordWrap wraps at the area's width, the horizontal flags align each line in
// it, and Qt::AlignVCenter / Qt::AlignBottom place the block in its height. The painter's pen colours it.
class ShapedTextCache {
public:
    void draw(QPainter& painter, const QRectF& area, int flags, const QString& text, const QFont& font);

    // A paint starts; texts it does not draw may go when it ends.
    void beginPaint() { ++m_paint; }
    // A whole paint drew every text that shows: the others go. A partial one keeps them, unless the cache
    // has grown past its bound (texts that keep changing, drawn only in part).
    void endPaint(bool wholePaint);
    int size() const { return static_cast<int>(m_layouts.size()); }
    // Layouts made so far, for tests that a still text is not laid out again.
    std::uint64_t layoutsMade() const { return m_layoutsMade; }

private:
    struct Entry {
        std::unique_ptr<QTextLayout> layout;
        double height = 0;
        // Where the glyphs lie, from the layout's origin, with room for what reaches past their advances.
        QRectF inked;
        std::uint64_t paint = 0;
    };
    static constexpr int kBound = 256;

    Entry laidOut(const QRectF& area, int flags, const QString& text, const QFont& font);

    struct Key {
        QString text;
        QFont font;
        int flags = 0;
        double width = 0;
        bool operator==(const Key& other) const {
            return flags == other.flags && width == other.width && text == other.text && font == other.font;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return qHashMulti(0, key.text, key.font, key.flags, key.width);
        }
    };

    std::unordered_map<Key, Entry, KeyHash> m_layouts;
    std::uint64_t m_paint = 0;
    std::uint64_t m_layoutsMade = 0;
};

} // namespace qtplatform
