#include "qt/VideoCover.h"

#include "platform/stage/Clip.h"
#include "platform/stage/Controls.h"
#include "platform/stage/VideoSurface.h"
#include "qt/QtPicture.h"
#include "qt/VideoSurfacePainter.h"

#include <algorithm>
#include <cmath>

namespace qtplatform {

namespace {

bool meets(const stage::Rect& a, const stage::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// A Fit surface paints black bands and then its picture; a Fill one only its picture, which must be opaque.
bool paintsOpaque(const stage::VideoSurface& surface) {
    if (surface.scaling() == stage::VideoSurface::Scaling::Fit) {
        return true;
    }
    const auto frame = surface.player().currentFrame();
    if (!frame) {
        return true;
    }
    const auto* picture = dynamic_cast<const QtPicture*>(frame.get());
    return picture && !picture->image().isNull() && !picture->image().hasAlphaChannel();
}

// What is drawn reaching a little beyond an object's bounds: a focus ring round it.
constexpr double kDrawnBeyondBounds = 6;

stage::Rect grown(const stage::Rect& r, double by) {
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

// An empty plain text with no art of its own, not focused, puts nothing on the screen (a status line that is
// blank until it has something to say).
bool drawsNothing(const stage::DisplayObject& object, const stage::DisplayObject* focused) {
    if (object.kind() != stage::ControlKind::Text || &object == focused) {
        return false;
    }
    const auto& text = static_cast<const stage::TextField&>(object);
    const stage::Art& art = object.art();
    return !text.isHtml() && text.text().empty() && art.fill == 0 && art.stroke == 0 && art.image.empty();
}

struct Search {
    const stage::Rect& area;
    const stage::DisplayObject* focused = nullptr;
    const stage::DisplayObject* found = nullptr;
    // Whether anything drawn after the found surface (its own children too) may reach the area.
    bool drawnAfter = false;

    // Walks the objects in drawing order along paths drawn opaque; the last surface met wins. A clip's
    // bounds hold all it shows, so one that misses the area holds no surface that meets it.
    void visit(const stage::DisplayObject& object, stage::Point parentOrigin) {
        if (!object.visible() || object.isMask() || drawsNothing(object, focused)) {
            return;
        }
        const stage::Point origin{parentOrigin.x + object.x(), parentOrigin.y + object.y()};
        const stage::Rect local = object.localBounds();
        const stage::Rect bounds{origin.x + local.x, origin.y + local.y, local.width, local.height};
        if (!meets(grown(bounds, kDrawnBeyondBounds), area)) {
            return;
        }
        drawnAfter = drawnAfter || found;
        if (object.mask() || object.art().opacity < 1 || !meets(bounds, area)) {
            return;
        }
        if (object.kind() == stage::ControlKind::Video) {
            found = &object;
            drawnAfter = false;
        }
        if (object.kind() == stage::ControlKind::Clip || object.kind() == stage::ControlKind::Video) {
            for (const auto& child : static_cast<const stage::Clip&>(object).children()) {
                visit(*child, origin);
            }
        }
    }
};

// The device pixels wholly inside the stage's design area.
QRect stagePixels(const stage::Stage& stage, const QTransform& designToDevice) {
    const auto& design = stage.options();
    return VideoSurfacePainter::wholePixelsIn(
        designToDevice.mapRect(QRectF(0, 0, design.designWidth, design.designHeight)));
}

} // namespace

VideoCover VideoCover::find(const stage::Stage& stage, const stage::Rect& area,
                            const QTransform& designToDevice) {
    VideoCover cover;
    if (!stage.showsVideo() || stage.modalOwner() || !stage.root() || designToDevice.isRotating()) {
        return cover;
    }
    Search search{area, stage.focused()};
    search.visit(*stage.root(), stage::Point{});
    const auto* surface = dynamic_cast<const stage::VideoSurface*>(search.found);
    if (!surface || !paintsOpaque(*surface)) {
        return cover;
    }
    const stage::Rect bounds = surface->globalBounds();
    const QRectF onDevice = designToDevice.mapRect(QRectF(bounds.x, bounds.y, bounds.width, bounds.height));
    const int left = static_cast<int>(std::ceil(onDevice.left())) + 1;
    const int top = static_cast<int>(std::ceil(onDevice.top())) + 1;
    const int right = static_cast<int>(std::floor(onDevice.right())) - 1;
    const int bottom = static_cast<int>(std::floor(onDevice.bottom())) - 1;
    if (right <= left || bottom <= top) {
        return cover;
    }
    cover.m_surface = surface;
    cover.m_hidden = QRect(left, top, right - left, bottom - top);
    if (!search.drawnAfter) {
        cover.m_pictureOnly = VideoSurfacePainter::picturePixels(
                                  *surface, VideoSurfacePainter::drawnArea(*surface), designToDevice) &
                              stagePixels(stage, designToDevice);
    }
    for (const stage::DisplayObject* holder = surface->parent(); holder; holder = holder->parent()) {
        cover.m_holders.push_back(holder);
    }
    return cover;
}

bool VideoCover::holds(const stage::DisplayObject& object) const {
    return std::find(m_holders.begin(), m_holders.end(), &object) != m_holders.end();
}

} // namespace qtplatform
