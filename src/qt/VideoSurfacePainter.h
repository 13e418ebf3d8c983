#pragma once

#include "platform/stage/VideoSurface.h"

#include <QPainter>
#include <QRectF>

namespace qtplatform {

class QtPicture;

// Draws a video's picture: the player's current picture scaled into the control's area with its proportions
// kept, bands of black around it. The control bar over it is a clip of its own, drawn as clips are.
class VideoSurfacePainter {
public:
    // `area` is the surface's own area in the painter's coordinates (design units).
    static void paint(QPainter& painter, const stage::VideoSurface& surface, const QRectF& area);

    // Where the picture goes inside `area`: as large as fits, centred.
    static QRectF pictureArea(const QRectF& area, QSizeF pictureSize);

private:
    // A live picture tells its stream the size it is drawn at, and is copied unscaled once it has that size;
    // false while it must still be scaled here.
    static bool drawUnscaled(QPainter& painter, const QtPicture& picture, const QRectF& target);
};

} // namespace qtplatform
