#pragma once

#include "platform/stage/VideoSurface.h"

#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QTransform>

namespace qtplatform {

class QtPicture;

// Draws a video's picture: the player's current picture scaled into the control's area with its proportions
// kept, bands of black around it. The control bar over it is a clip of its own, drawn as clips are.
class VideoSurfacePainter {
public:
    // `area` is the surface's own area in the painter's coordinates (design units).
    static void paint(QPainter& painter, const stage::VideoSurface& surface, const QRectF& area);

    // The device pixels that a paint of the surface over `area` (mapped by `toDevice`) sets to its picture
    // and nothing else: the picture copied pixel for pixel, less any edge pixel that the area's own clip
    // might round away. Empty unless the picture is opaque, fills the area and already has its drawn size.
    static QRect picturePixels(const stage::VideoSurface& surface, const QRectF& area,
                               const QTransform& toDevice);
    // The object's area (design units) summed as the renderer sums it, from the stage's root down, so that a
    // picture painted on its own lands on the very pixels it does in a paint of the whole stage.
    static QRectF drawnArea(const stage::DisplayObject& object);
    // The device pixels wholly inside `onDevice`: those that its clip keeps whichever way it rounds.
    static QRect wholePixelsIn(const QRectF& onDevice);
    // Where a picture of that size is copied to, pixel for pixel, for an area at `onDevice`.
    static QRect unscaledRect(const QRectF& onDevice);

    // Where the picture goes inside `area`: as large as fits, centred.
    static QRectF pictureArea(const QRectF& area, QSizeF pictureSize);

private:
    // A live picture tells its stream the size it is drawn at, and is copied unscaled once it has that size;
    // false while it must still be scaled here.
    static bool drawUnscaled(QPainter& painter, const QtPicture& picture, const QRectF& target);
};

} // namespace qtplatform
