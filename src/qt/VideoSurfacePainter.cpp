/*
 * Paints a video surface's current frame, copying it pixel for pixel when its size matches the
 * target in device pixels and scaling it otherwise. Painting also records the size wanted on the
 * device, so that a frame of that size can be copied on a later paint. picturePixels tells
 * beforehand which device pixels such a copy covers. Both sides round through unscaledRect and
 * must go on sharing it, or the answer would no longer match what is painted.
 */
#include "qt/VideoSurfacePainter.h"

#include "qt/QtPicture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qtplatform {

QRectF VideoSurfacePainter::pictureArea(const QRectF& area, QSizeF pictureSize) {
    if (pictureSize.isEmpty() || area.isEmpty()) {
        return {};
    }
    // The smaller ratio keeps the whole picture inside: 1600x900 in 400x300 gives min(0.25,
    // 0.333), so 400x225 placed 37.5 below the top.
    const double scale = std::min(area.width() / pictureSize.width(), area.height() / pictureSize.height());
    const QSizeF size = pictureSize * scale;
    return QRectF(area.x() + (area.width() - size.width()) / 2,
                  area.y() + (area.height() - size.height()) / 2, size.width(), size.height());
}

void VideoSurfacePainter::paint(QPainter& painter, const stage::VideoSurface& surface, const QRectF& area) {
    if (area.isEmpty()) {
        return;
    }
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    // Holding the frame here keeps the raw picture pointer valid until painting ends.
    const auto frame = surface.player().currentFrame();
    const auto* picture = dynamic_cast<const QtPicture*>(frame.get());
    if (!picture || picture->image().isNull()) {
        painter.fillRect(area, Qt::black);
    } else {
        const QImage& image = picture->image();
        const bool fill = surface.scaling() == stage::VideoSurface::Scaling::Fill;
        const QRectF target = fill ? area : pictureArea(area, QSizeF(picture->sourceSize()));
        // The bands around a fitted picture are black; a picture that fills the area hides what is under it.
        if (!fill) {
            painter.fillRect(area, Qt::black);
        }
        if (!drawUnscaled(painter, *picture, target)) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, image);
        }
    }
    painter.restore();
}

QRectF VideoSurfacePainter::drawnArea(const stage::DisplayObject& object) {
    std::vector<const stage::DisplayObject*> chain;
    for (const stage::DisplayObject* o = &object; o; o = o->parent()) {
        chain.push_back(o);
    }
    QPointF position(0, 0);
    for (auto o = chain.rbegin(); o != chain.rend(); ++o) {
        position = position + QPointF((*o)->x(), (*o)->y());
    }
    return QRectF(position, QSizeF(object.width(), object.height()));
}

// Position and size are rounded separately, so the size does not change as the area moves: width
// 100.3 gives 100 at x 10.4 and at 10.6, while x goes from 10 to 11.
QRect VideoSurfacePainter::unscaledRect(const QRectF& onDevice) {
    return QRect(static_cast<int>(std::round(onDevice.x())), static_cast<int>(std::round(onDevice.y())),
                 static_cast<int>(std::lround(onDevice.width())),
                 static_cast<int>(std::lround(onDevice.height())));
}

QRect VideoSurfacePainter::picturePixels(const stage::VideoSurface& surface, const QRectF& area,
                                         const QTransform& toDevice) {
    if (surface.scaling() != stage::VideoSurface::Scaling::Fill || toDevice.isRotating()) {
        return {};
    }
    const auto frame = surface.player().currentFrame();
    const auto* picture = dynamic_cast<const QtPicture*>(frame.get());
    if (!picture || !picture->wantedSize() || picture->image().isNull() ||
        picture->image().hasAlphaChannel()) {
        return {};
    }
    const QRectF onDevice = toDevice.mapRect(area);
    const QRect copied = unscaledRect(onDevice);
    // With another size the picture would be resampled, so no pixel would be a plain copy.
    if (picture->image().size() != copied.size()) {
        return {};
    }
    // Rounding can push the copy past the area, where the clip in paint cuts it.
    return copied & wholePixelsIn(onDevice);
}

QRect VideoSurfacePainter::wholePixelsIn(const QRectF& onDevice) {
    // Places summed down a stage's chain land a hair off whole pixels (60 as 59.99999999999999): an edge
    // that close to one is on it, which is also where the painter's clip puts it.
    const auto snapped = [](double edge) {
        const double whole = std::round(edge);
        return std::abs(edge - whole) < 1e-6 ? whole : edge;
    };
    // Edges move inwards: 10.2 to 20.7 gives left 11 and right 20, nine whole pixels. An area
    // holding none gives an empty rectangle.
    const int left = static_cast<int>(std::ceil(snapped(onDevice.left())));
    const int top = static_cast<int>(std::ceil(snapped(onDevice.top())));
    const int right = static_cast<int>(std::floor(snapped(onDevice.right())));
    const int bottom = static_cast<int>(std::floor(snapped(onDevice.bottom())));
    return QRect(left, top, right - left, bottom - top);
}

bool VideoSurfacePainter::drawUnscaled(QPainter& painter, const QtPicture& picture, const QRectF& target) {
    WantedPictureSize* wanted = picture.wantedSize();
    const QTransform toDevice = painter.deviceTransform();
    if (!wanted || toDevice.isRotating()) {
        return false;
    }
    const QRect copied = unscaledRect(toDevice.mapRect(target));
    // Set before the sizes are compared, so a mismatch still leaves the size to aim for.
    wanted->set(copied.size());
    if (picture.image().size() != copied.size()) {
        return false;
    }
    // Pixel for pixel: a copy, where a scaled picture would be resampled on every paint.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Replaces the whole transform, so one unit becomes one device pixel: at ratio 2, the scale of
    // 0.5 cancels the device's own. The clip set earlier stays where it was, and the restore in
    // paint brings the old transform back.
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.drawImage(copied.topLeft(), picture.image());
    return true;
}

} // namespace qtplatform
