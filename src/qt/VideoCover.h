#pragma once

#include "platform/stage/Stage.h"

#include <QRect>
#include <QTransform>

#include <vector>

namespace stage {
class DisplayObject;
}

namespace qtplatform {

// The video surface that hides a partial repaint's area, or most of it: a picture paints every pixel of its
// surface, so what the stage draws before it there is never seen and need not be drawn. Found for one paint
// (the stage must not change in between).
class VideoCover {
public:
    VideoCover() = default;
    // The last surface in drawing order that meets `area` (design units) and is drawn opaque: shown, at full
    // opacity up its chain, with no mask on the way, holding no picture with an alpha channel when it fills
    // its area. None while a modal layer is up, or under a transform that rotates.
    static VideoCover find(const stage::Stage& stage, const stage::Rect& area,
                           const QTransform& designToDevice);

    bool isEmpty() const { return m_surface == nullptr; }
    const stage::DisplayObject* surface() const { return m_surface; }
    // The device pixels the surface paints whatever its picture's rounding: its area less a pixel all round.
    const QRect& hiddenPixels() const { return m_hidden; }
    // Whether the object holds the surface (it is drawn before it, and only its own art is hidden).
    bool holds(const stage::DisplayObject& object) const;
    // The device pixels where the surface's picture, copied as it is, is all that shows: nothing drawn after
    // the surface reaches the searched area, and the pixels are inside the stage. Empty when there are none.
    const QRect& pictureOnlyPixels() const { return m_pictureOnly; }

private:
    const stage::DisplayObject* m_surface = nullptr;
    std::vector<const stage::DisplayObject*> m_holders;
    QRect m_hidden;
    QRect m_pictureOnly;
};

} // namespace qtplatform
