#include "qt/VideoSurfacePainter.h"

#include "qt/QtPicture.h"

#include <algorithm>
#include <cmath>

namespace qtplatform {

QRectF VideoSurfacePainter::pictureArea(const QRectF& area, QSizeF pictureSize) {
    if (pictureSize.isEmpty() || area.isEmpty()) {
        return {};
    }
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

bool VideoSurfacePainter::drawUnscaled(QPainter& painter, const QtPicture& picture, const QRectF& target) {
    WantedPictureSize* wanted = picture.wantedSize();
    const QTransform toDevice = painter.deviceTransform();
    if (!wanted || toDevice.isRotating()) {
        return false;
    }
    const QRectF onDevice = toDevice.mapRect(target);
    const QSize size(static_cast<int>(std::lround(onDevice.width())),
                     static_cast<int>(std::lround(onDevice.height())));
    wanted->set(size);
    if (picture.image().size() != size) {
        return false;
    }
    // Pixel for pixel: a copy, where a scaled picture would be resampled on every paint.
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.drawImage(QPointF(std::round(onDevice.x()), std::round(onDevice.y())), picture.image());
    return true;
}

} // namespace qtplatform
