#include "qt/VideoSurfacePainter.h"

#include "qt/QtPicture.h"

#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace qtplatform {

namespace {

QRectF toQt(const stage::Rect& local, const QRectF& area) {
    return QRectF(area.x() + local.x, area.y() + local.y, local.width, local.height);
}

// A square of `side` centred in `area`.
QRectF centredSquare(const QRectF& area, double side) {
    return QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
}

} // namespace

QRectF VideoSurfacePainter::pictureArea(const QRectF& area, QSizeF pictureSize) {
    if (pictureSize.isEmpty() || area.isEmpty()) {
        return {};
    }
    const double scale = std::min(area.width() / pictureSize.width(), area.height() / pictureSize.height());
    const QSizeF size = pictureSize * scale;
    return QRectF(area.x() + (area.width() - size.width()) / 2,
                  area.y() + (area.height() - size.height()) / 2, size.width(), size.height());
}

QRectF VideoSurfacePainter::trackArea(const QRectF& seekArea) {
    const double width = std::max(0.0, seekArea.width() - 2 * kTrackInset);
    return QRectF(seekArea.x() + kTrackInset, seekArea.center().y() - kTrackHeight / 2, width, kTrackHeight);
}

void VideoSurfacePainter::paint(QPainter& painter, const stage::VideoSurface& surface, const QRectF& area) {
    if (area.isEmpty()) {
        return;
    }
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.fillRect(area, Qt::black);

    const platform::VideoPlayer& player = surface.player();
    const auto frame = player.currentFrame();
    if (const auto* picture = dynamic_cast<const QtPicture*>(frame.get());
        picture && !picture->image().isNull()) {
        const QImage& image = picture->image();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const bool fill = surface.scaling() == stage::VideoSurface::Scaling::Fill;
        painter.drawImage(fill ? area : pictureArea(area, QSizeF(image.size())), image);
    }
    if (!surface.controlBarShown()) {
        painter.restore();
        return;
    }

    const QRectF playPause = toQt(surface.playPauseArea(), area);
    const QRectF seek = toQt(surface.seekArea(), area);
    const QRectF mute = toQt(surface.muteArea(), area);
    const QRectF bar = playPause.united(seek).united(mute);
    const std::uint32_t rgb = surface.skinColour();
    painter.fillRect(bar, QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff,
                                 static_cast<int>(std::lround(surface.skinAlpha() * 255))));

    paintPlayPause(painter, playPause, player.state() == platform::VideoState::Playing);
    paintSeekBar(painter, seek, surface.bufferedFraction(), surface.playedFraction());
    paintMute(painter, mute, player.isMuted());
    painter.restore();
}

void VideoSurfacePainter::paintPlayPause(QPainter& painter, const QRectF& area, bool playing) {
    const QRectF glyph = centredSquare(area, std::min(area.width(), area.height()) * 0.5);
    if (glyph.isEmpty()) {
        return;
    }
    if (playing) {
        // Pause: two bars, what a tap does now.
        const double barWidth = glyph.width() * 0.35;
        painter.fillRect(QRectF(glyph.left(), glyph.top(), barWidth, glyph.height()), glyphColour());
        painter.fillRect(QRectF(glyph.right() - barWidth, glyph.top(), barWidth, glyph.height()),
                         glyphColour());
        return;
    }
    QPainterPath triangle;
    triangle.moveTo(glyph.topLeft());
    triangle.lineTo(glyph.right(), glyph.center().y());
    triangle.lineTo(glyph.bottomLeft());
    triangle.closeSubpath();
    painter.fillPath(triangle, glyphColour());
}

void VideoSurfacePainter::paintSeekBar(QPainter& painter, const QRectF& area, double buffered,
                                       double played) {
    const QRectF track = trackArea(area);
    if (track.isEmpty()) {
        return;
    }
    painter.fillRect(track, trackColour());
    auto part = [&](double fraction) {
        return QRectF(track.x(), track.y(), track.width() * std::clamp(fraction, 0.0, 1.0), track.height());
    };
    painter.fillRect(part(buffered), bufferedColour());
    painter.fillRect(part(played), playedColour());
}

void VideoSurfacePainter::paintMute(QPainter& painter, const QRectF& area, bool muted) {
    const QRectF glyph = centredSquare(area, std::min(area.width(), area.height()) * 0.5);
    if (glyph.isEmpty()) {
        return;
    }
    // A speaker: a small box and its cone, on the left half of the glyph.
    const double unit = glyph.width() / 8;
    QPainterPath speaker;
    speaker.moveTo(glyph.left(), glyph.top() + 3 * unit);
    speaker.lineTo(glyph.left() + 2 * unit, glyph.top() + 3 * unit);
    speaker.lineTo(glyph.left() + 4.5 * unit, glyph.top());
    speaker.lineTo(glyph.left() + 4.5 * unit, glyph.bottom());
    speaker.lineTo(glyph.left() + 2 * unit, glyph.bottom() - 3 * unit);
    speaker.lineTo(glyph.left(), glyph.bottom() - 3 * unit);
    speaker.closeSubpath();
    painter.fillPath(speaker, glyphColour());

    QPen pen(glyphColour());
    pen.setWidthF(std::max(1.0, unit * 0.9));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF right(glyph.left() + 5.5 * unit, glyph.top() + 2 * unit, 2.5 * unit, 4 * unit);
    if (muted) {
        // A cross where the sound would come out.
        painter.drawLine(right.topLeft(), right.bottomRight());
        painter.drawLine(right.bottomLeft(), right.topRight());
    } else {
        // Two sound waves.
        painter.setBrush(Qt::NoBrush);
        const QRectF inner(glyph.left() + 3 * unit, glyph.top() + 2.5 * unit, 3 * unit, 3 * unit);
        const QRectF outer(glyph.left() + 2.5 * unit, glyph.top() + 1 * unit, 5.5 * unit, 6 * unit);
        painter.drawArc(inner, -50 * 16, 100 * 16);
        painter.drawArc(outer, -50 * 16, 100 * 16);
    }
}

} // namespace qtplatform
