#include "qt/ShapedTextCache.h"

#include <QFontMetricsF>
#include <QTextLine>
#include <QTextOption>

#include <algorithm>

namespace qtplatform {

void ShapedTextCache::draw(QPainter& painter, const QRectF& area, int flags, const QString& text,
                           const QFont& font) {
    if (text.isEmpty()) {
        return;
    }
    Key key{text, font, flags, area.width()};
    auto it = m_layouts.find(key);
    if (it == m_layouts.end()) {
        it = m_layouts.emplace(std::move(key), laidOut(area, flags, text, font)).first;
    }
    Entry& entry = it->second;
    entry.paint = m_paint;
    double top = 0;
    if (flags & Qt::AlignVCenter) {
        top = (area.height() - entry.height) / 2;
    } else if (flags & Qt::AlignBottom) {
        top = area.height() - entry.height;
    }
    const QPointF origin = area.topLeft() + QPointF(0, top);
    // A redraw of an area next to a text that its box reaches, but none of its letters, draws none of it.
    if (painter.hasClipping() && !painter.clipBoundingRect().intersects(entry.inked.translated(origin))) {
        return;
    }
    entry.layout->draw(&painter, origin);
}

ShapedTextCache::Entry ShapedTextCache::laidOut(const QRectF& area, int flags, const QString& text,
                                                const QFont& font) {
    ++m_layoutsMade;
    QString shown = text;
    shown.replace(QLatin1Char('\n'),
                  (flags & Qt::TextSingleLine) ? QChar(QChar::Space) : QChar::LineSeparator);
    Entry entry;
    entry.layout = std::make_unique<QTextLayout>(shown, font);
    QTextOption option;
    option.setAlignment(Qt::Alignment(flags & Qt::AlignHorizontal_Mask));
    option.setWrapMode((flags & Qt::TextWordWrap) && !(flags & Qt::TextSingleLine) ? QTextOption::WordWrap
                                                                                   : QTextOption::ManualWrap);
    entry.layout->setTextOption(option);
    // Without the cache a layout drops its shaped glyphs at endLayout() and shapes them again on each draw.
    entry.layout->setCacheEnabled(true);
    // Lines are stacked as drawText stacks them: the font's leading between lines, none above the first.
    const QFontMetricsF metrics(font);
    const double leading = metrics.leading();
    double height = -leading;
    entry.layout->beginLayout();
    for (QTextLine line = entry.layout->createLine(); line.isValid(); line = entry.layout->createLine()) {
        line.setLineWidth(area.width());
        height += leading;
        line.setPosition(QPointF(0, height));
        height += line.height();
        entry.inked = entry.inked.united(line.naturalTextRect());
    }
    entry.layout->endLayout();
    entry.height = std::max(0.0, height);
    // Italics, overhanging letters and antialiasing reach a little past the advances; half a line's height
    // each side is far more than any of them.
    const double reach = metrics.height() / 2 + 1;
    entry.inked.adjust(-reach, -reach, reach, reach);
    return entry;
}

void ShapedTextCache::endPaint(bool wholePaint) {
    if (!wholePaint && m_layouts.size() <= kBound) {
        return;
    }
    for (auto it = m_layouts.begin(); it != m_layouts.end();) {
        it = it->second.paint == m_paint ? std::next(it) : m_layouts.erase(it);
    }
}

} // namespace qtplatform
