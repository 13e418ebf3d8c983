#include "qt/VideoSurfacePainter.h"

#include "qt/QtPicture.h"

#include <algorithm>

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
    painter.fillRect(area, Qt::black);
    const auto frame = surface.player().currentFrame();
    if (const auto* picture = dynamic_cast<const QtPicture*>(frame.get());
        picture && !picture->image().isNull()) {
        const QImage& image = picture->image();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const bool fill = surface.scaling() == stage::VideoSurface::Scaling::Fill;
        painter.drawImage(fill ? area : pictureArea(area, QSizeF(image.size())), image);
    }
    painter.restore();
}

} // namespace qtplatform
