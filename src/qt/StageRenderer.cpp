/*
 * Draws a stage, whole or only one area of it, through a QPainter. paint() sets up the state of
 * one drawing and walks the tree from the root through paintObject(), which skips, clips and fades
 * an object before calling the painter for its kind; clips and videos come back to paintObject()
 * for their children. A modal owner is left out of that walk and drawn last over a dimmed stage.
 * In a partial drawing with a cover, what lies under the cover is skipped or clipped until the
 * cover's surface is reached. Fonts, images and laid-out rich texts are kept between drawings.
 */
#include "qt/StageRenderer.h"

#include "qt/QtPicture.h"
#include "qt/VideoSurfacePainter.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <cmath>

namespace qtplatform {

namespace {

// Rich texts come from the hosts: images and style sheets they name are never fetched, nor read from disk.
class OfflineTextDocument : public QTextDocument {
public:
    // An empty answer for every kind of resource ends the matter here; the base class would go on
    // to look for the file itself.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

constexpr double kListPadding = 4;
constexpr double kFieldPadding = 10;
// The gap and the pen width also tell paintObject() how far a ring may reach. The line is centred
// on the gap's edge, so it ends 3 + 1.25 = 4.25 units out, within the 5.5 allowed there.
constexpr double kFocusRingGap = 3;
constexpr double kFocusRingWidth = 2.5;
const QColor kFocusRingColour(0xff, 0xd2, 0x7a);
// Black at 150 of 255, which lets about two fifths of the stage show through.
const QColor kModalDim(0, 0, 0, 150);

} // namespace

StageRenderer::StageRenderer() = default;
StageRenderer::~StageRenderer() = default;

QColor StageRenderer::colourOf(std::uint32_t argb) {
    // fromRgba() keeps the alpha byte; building a QColor straight from the number would make it
    // opaque.
    return QColor::fromRgba(static_cast<QRgb>(argb));
}

namespace {

// A fill lightened (a hovered button) or darkened (a pressed one) by a factor, unchanged at 0.
QColor fillColour(std::uint32_t argb, double factor) {
    QColor fill = StageRenderer::colourOf(argb);
    if (factor > 0) {
        return fill.lighter(static_cast<int>(100 * factor));
    }
    if (factor < 0) {
        // Qt takes percentages, so the sign only chooses the direction: -1.25 becomes darker(125),
        // which divides the brightness by 1.25.
        return fill.darker(static_cast<int>(-100 * factor));
    }
    return fill;
}

} // namespace

// Gives only the horizontal part; each caller adds its own vertical flag.
Qt::Alignment StageRenderer::alignmentOf(stage::TextAlign align) {
    switch (align) {
    case stage::TextAlign::Centre:
        return Qt::AlignHCenter;
    case stage::TextAlign::Right:
        return Qt::AlignRight;
    case stage::TextAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

QFont StageRenderer::fontFor(const stage::TextStyle& style) {
    QFont font(QString::fromStdString(style.family));
    // Qt refuses a pixel size of 0, so a size that rounds down to nothing becomes 1: 13.5 gives 14
    // and 0.3 gives 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.sizePx))));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    // Glyphs are scaled with the stage; hinting at design size would make them uneven.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

const QFont& StageRenderer::cachedFontFor(const stage::TextStyle& style) {
    // The key holds each style field that fontFor() reads. A field added there must be added here
    // too, or two different styles would share one font.
    auto key = std::make_tuple(style.family, style.sizePx, style.bold, style.italic);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        it = m_fonts.emplace(std::move(key), fontFor(style)).first;
    }
    return it->second;
}

// Images come from the Qt resources. One that fails to load is stored as a null image, so it is
// tried once and gives null from then on.
const QImage* StageRenderer::asset(const std::string& path) {
    auto it = m_assets.find(path);
    if (it == m_assets.end()) {
        QImage image(":/assets/" + QString::fromStdString(path));
        if (!image.isNull()) {
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        it = m_assets.emplace(path, std::move(image)).first;
    }
    return it->second.isNull() ? nullptr : &it->second;
}

// The fallback counts only when the object names no style and the layouts in force have that
// fallback. paintClip() changes m_layouts on the way down, so the same style name can give
// different styles in different clips.
const stage::TextStyle& StageRenderer::styleOf(const stage::DisplayObject& object,
                                               const char* fallback) const {
    if (!object.styleName().empty() || !m_layouts->hasStyle(fallback)) {
        return m_layouts->style(object.styleName());
    }
    return m_layouts->style(fallback);
}

void StageRenderer::paint(QPainter& painter, const stage::Stage& stage, const Options& options) {
    m_layouts = &stage.layouts();
    m_options = options;
    m_coverReached = false;
    m_clippedOutCover = false;
    // A cover is used only in a partial drawing; a whole one draws everything under it as well.
    if (!options.area) {
        m_options.cover = nullptr;
    }
    if (m_options.cover) {
        const stage::Rect& area = *options.area;
        const QRect drawn =
            painter.worldTransform().mapRect(QRectF(area.x, area.y, area.width, area.height)).toAlignedRect();
        // These are device pixels: the redrawn area, one pixel wider on each side, less what the
        // cover hides. An area that maps to 100 by 50 pixels is thus taken as 102 by 52 before the
        // cover is cut out.
        m_outsideCover = QRegion(drawn.adjusted(-1, -1, 1, 1)) - QRegion(m_options.cover->hiddenPixels());
    }
    // The marks are cleared before the walk and set by paintHtml(), so that the clean-up at the
    // end can tell which documents were not drawn.
    for (auto& [key, cached] : m_documents) {
        cached.used = false;
    }
    m_texts.beginPaint();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    const stage::DisplayObject* modal = stage.modalOwner();
    // Makes paintObject() pass over the modal owner, with all it holds, during the walk from the
    // root.
    m_drawnLater = modal;
    if (const stage::Clip* root = stage.root()) {
        paintObject(painter, *root, QPointF(0, 0));
    }
    if (modal) {
        // This must be cleared before the modal is painted, or paintObject() would skip it again
        // here.
        m_drawnLater = nullptr;
        const auto& design = stage.options();
        painter.fillRect(QRectF(0, 0, design.designWidth, design.designHeight), kModalDim);
        // paintObject() adds the object's own place to the origin, so the origin is the parent's
        // position on the stage. Drawn from here, the modal is free of its parents' masks and
        // opacity.
        const stage::Point origin = modal->parent() ? modal->parent()->globalPosition() : stage::Point{};
        paintObject(painter, *modal, QPointF(origin.x, origin.y));
    }
    // A partial drawing skips texts it does not reach: only a whole one tells which documents went.
    if (!options.area) {
        std::erase_if(m_documents, [](const auto& entry) { return !entry.second.used; });
    }
    m_texts.endPaint(!options.area);
}

QImage StageRenderer::renderImage(const stage::Stage& stage, double scale, const Options& options) {
    const auto& design = stage.options();
    // Rounded up so that a last part of a pixel still has room: 100.5 pixels of width give an
    // image 101 wide.
    QImage image(static_cast<int>(std::ceil(design.designWidth * scale)),
                 static_cast<int>(std::ceil(design.designHeight * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.scale(scale, scale);
    // Set after the scaling, so the clip is in design units and keeps out what sticks out of the
    // stage.
    painter.setClipRect(QRectF(0, 0, design.designWidth, design.designHeight));
    paint(painter, stage, options);
    return image;
}

StageRenderer::Painter StageRenderer::painterOf(stage::ControlKind kind) {
    using stage::ControlKind;
    // One painter a kind, in the order of ControlKind; the build refuses a table that misses one.
    static constexpr std::array<KindPainter, stage::kControlKindCount> kPainters{{
        {ControlKind::Text, &StageRenderer::paintTextObject},
        {ControlKind::Input, &StageRenderer::paintAs<stage::InputField, &StageRenderer::paintInput>},
        {ControlKind::Button, &StageRenderer::paintAs<stage::Button, &StageRenderer::paintButton>},
        {ControlKind::Picture, &StageRenderer::paintAs<stage::PictureHolder, &StageRenderer::paintPicture>},
        {ControlKind::Clip, &StageRenderer::paintClip},
        {ControlKind::Shape, &StageRenderer::paintShape},
        {ControlKind::List, &StageRenderer::paintAs<stage::ListControl, &StageRenderer::paintList>},
        {ControlKind::ScrollBar, &StageRenderer::paintAs<stage::ScrollBar, &StageRenderer::paintScrollBar>},
        {ControlKind::Video, &StageRenderer::paintVideo},
        {ControlKind::Value, nullptr}, // a value is never drawn
    }};
    static_assert(
        [] {
            // A missing entry fails as well: the array's tail would be filled with zeroes, and
            // kind 0 does not match a later index.
            for (std::size_t i = 0; i < kPainters.size(); ++i) {
                if (static_cast<std::size_t>(kPainters[i].kind) != i) {
                    return false;
                }
            }
            return true;
        }(),
        "one painter a kind, in the order of stage::ControlKind");
    // The kind's number is the index, which holds only because of the check above. A null painter
    // means the kind is not drawn.
    return kPainters[static_cast<std::size_t>(kind)].paint;
}

// The order matters: cheap refusals come first, then the redrawn area, then the cover, and only
// what is left pays for saving the painter. The origin is the parent's place on the stage, so the
// painter itself is not moved from object to object.
void StageRenderer::paintObject(QPainter& painter, const stage::DisplayObject& object, QPointF origin) {
    const Painter paintKind = painterOf(object.kind());
    // A mask is not drawn itself; it only lends its bounds to the object it masks.
    if (!paintKind || !object.visible() || object.isMask() || &object == m_drawnLater) {
        return;
    }
    const QPointF position = origin + QPointF(object.x(), object.y());
    const QRectF area(position, QSizeF(object.width(), object.height()));
    if (m_options.area) {
        // position is where the object is on the stage: its parents' places are summed on the way down. A
        // clip's bounds are its children's, and a focus ring in it reaches a little beyond them.
        stage::Rect local = object.localBounds();
        if (object.kind() == stage::ControlKind::Clip && object.width() > 0 && object.height() > 0) {
            // A clip with a size of its own has art to draw even where it has no children, so its
            // box is joined to the children's bounds. Empty bounds are replaced by the box instead
            // of joined with it.
            local = local.isEmpty() ? stage::Rect{0, 0, object.width(), object.height()}
                                    : unite(local, {0, 0, object.width(), object.height()});
        }
        const double ring = object.kind() == stage::ControlKind::Clip ? kFocusRingGap + kFocusRingWidth : 0;
        const stage::Rect bounds{position.x() + local.x - ring, position.y() + local.y - ring,
                                 local.width + 2 * ring, local.height + 2 * ring};
        const stage::Rect& redraw = *m_options.area;
        // Bounds that only touch the redrawn area still count as reached: with a redraw starting
        // at x = 100, an object from 80 to 100 is drawn.
        if (bounds.x > redraw.x + redraw.width || bounds.y > redraw.y + redraw.height ||
            bounds.x + bounds.width < redraw.x || bounds.y + bounds.height < redraw.y) {
            return;
        }
    }
    bool clipsOutCover = false;
    // Painting goes from back to front, so what comes before the cover's surface lies under it,
    // and what comes after lies over it and is drawn in full. Inside an object that is already
    // clipped, these tests are not repeated.
    if (coverStillAhead() && !m_clippedOutCover) {
        if (&object == m_options.cover->surface()) {
            // From here on nothing more in this drawing is cut away for the cover.
            m_coverReached = true;
        } else if (!m_options.cover->holds(object)) {
            // An object that holds the cover does not get here: clipping it as a whole would cut
            // the cover out too, so paintClip() clips only its own art.
            if (hiddenByCover(painter, object, area)) {
                return;
            }
            clipsOutCover = true;
        }
    }
    const bool holdsOthers =
        object.kind() == stage::ControlKind::Clip || object.kind() == stage::ControlKind::Video;
    // Painting band by band runs the painter once for each band, which would walk all children
    // again each time. Masks and focus rings are handled further down, so objects with one also go
    // the long way.
    if (clipsOutCover && !holdsOthers && !object.mask() && &object != m_options.focused) {
        paintAroundCover(painter, object, area, paintKind);
        return;
    }
    // A clip that sets nothing of its own (no mask, no opacity, no ring) leaves the painter as it found it:
    // saving the painter's state for each of the many clips of a screen costs more than a small redraw.
    if (object.kind() == stage::ControlKind::Clip && !object.mask() && object.art().opacity >= 1 &&
        &object != m_options.focused && !clipsOutCover) {
        (this->*paintKind)(painter, object, area);
        return;
    }
    painter.save();
    if (clipsOutCover) {
        clipOutCover(painter);
        // Tells the children that the painter already carries the clip. It is taken back after
        // restore(), when that clip is gone.
        m_clippedOutCover = true;
    }
    if (auto mask = object.mask()) {
        const stage::Rect bounds = mask->globalBounds();
        // Only the mask's bounding rectangle counts, not its shape. It is intersected, so a clip
        // set by a parent stays in force.
        painter.setClipRect(QRectF(bounds.x, bounds.y, bounds.width, bounds.height), Qt::IntersectClip);
    }
    // Opacity multiplies on the way down: a half-faded child in a half-faded clip is drawn at
    // 0.25.
    painter.setOpacity(painter.opacity() * std::clamp(object.art().opacity, 0.0, 1.0));
    (this->*paintKind)(painter, object, area);
    if (&object == m_options.focused) {
        // A list's ring goes round its selected row, which the keys move.
        const stage::FocusStop* stop = object.focusStop();
        const auto row = stop ? stop->ringArea() : std::nullopt;
        if (row) {
            // paintList() has left a clip at the list's edge, which would cut a ring that reaches
            // round the row. The row's area is used as it comes, without adding this object's
            // position.
            painter.setClipping(false);
        }
        // A clip (a slider, a scrubber) has no size of its own: its ring goes round what it shows.
        const stage::Rect shown = object.localBounds();
        const QRectF own =
            area.isEmpty() ? QRectF(position + QPointF(shown.x, shown.y), QSizeF(shown.width, shown.height))
                           : area;
        paintFocusRing(painter, row ? QRectF(row->x, row->y, row->width, row->height) : own, object.art());
    }
    painter.restore();
    if (clipsOutCover) {
        m_clippedOutCover = false;
    }
}

bool StageRenderer::hiddenByCover(const QPainter& painter, const stage::DisplayObject& object,
                                  const QRectF& area) const {
    // A clip's children may reach beyond its own size, and a focused object has a ring outside its
    // area, so neither can be judged by its area alone.
    if (object.kind() == stage::ControlKind::Clip || &object == m_options.focused) {
        return false;
    }
    // Compared in device pixels, with the area rounded outward so that a partly touched edge pixel
    // counts as belonging to the object.
    return m_options.cover->hiddenPixels().contains(painter.worldTransform().mapRect(area).toAlignedRect());
}

// What shows of a shape, text or picture beside the cover is a thin band round it, painted here rect by rect,
// each under a plain clip: a clip region with a hole makes the painter clip every line of a fill span by
// span, at many times the cost of the band's few pixels.
void StageRenderer::paintAroundCover(QPainter& painter, const stage::DisplayObject& object,
                                     const QRectF& area, Painter paintKind) {
    const QTransform world = painter.worldTransform();
    // This way leaves out the opacity step of paintObject(), so it is worked out here, once, and
    // set afresh for each band.
    const double opacity = painter.opacity() * std::clamp(object.art().opacity, 0.0, 1.0);
    m_clippedOutCover = true;
    // The rectangles of a QRegion do not overlap, so a half-transparent fill is not laid twice
    // over the same pixel.
    for (const QRect& band : m_outsideCover) {
        painter.save();
        // The bands are in device pixels, so the clip is set without a transform; the stage's
        // transform must be back before the object is painted.
        painter.resetTransform();
        painter.setClipRect(band, Qt::IntersectClip);
        painter.setWorldTransform(world);
        painter.setOpacity(opacity);
        (this->*paintKind)(painter, object, area);
        painter.restore();
    }
    m_clippedOutCover = false;
}

// The region is in device pixels, hence the transform is put aside while the clip is set. The clip
// stays on the painter, so the caller has to save before and restore after.
void StageRenderer::clipOutCover(QPainter& painter) const {
    const QTransform world = painter.worldTransform();
    painter.resetTransform();
    painter.setClipRegion(m_outsideCover, Qt::IntersectClip);
    painter.setWorldTransform(world);
}

void StageRenderer::paintFocusRing(QPainter& painter, const QRectF& area, const stage::Art& art) {
    const QRectF ring = area.adjusted(-kFocusRingGap, -kFocusRingGap, kFocusRingGap, kFocusRingGap);
    QPainterPath path;
    // A rounded control's radius grows by the gap so that the ring runs parallel to its corners: a
    // radius of 8 gives 11. Square controls get slightly rounded ring corners.
    const double radius = art.radius > 0 ? art.radius + kFocusRingGap : kFocusRingGap;
    path.addRoundedRect(ring, radius, radius);
    QPen pen(kFocusRingColour);
    pen.setWidthF(kFocusRingWidth);
    // The ring is drawn in full even round a faded control or a disabled button, whose opacity is
    // still on the painter.
    painter.setOpacity(1);
    painter.strokePath(path, pen);
}

void StageRenderer::paintClip(QPainter& painter, const stage::DisplayObject& object, const QRectF& area) {
    const auto& clip = static_cast<const stage::Clip&>(object);
    // A clip without a size has no art to draw, but its children are still painted. They are not
    // cut at the clip's box either; a mask is what does that.
    if (!area.isEmpty()) {
        // A clip that holds the cover draws its own art before it.
        const bool underCover = coverStillAhead() && m_options.cover->holds(object);
        if (underCover) {
            painter.save();
            clipOutCover(painter);
        }
        paintArt(painter, area, clip.art());
        if (underCover) {
            painter.restore();
        }
    }
    // A mounted app body draws its texts in its own styles.
    const stage::LayoutLibrary* outer = m_layouts;
    // The children's style names are looked up in this clip's layouts. The outer ones must come
    // back afterwards, since the siblings painted next use them.
    m_layouts = &clip.layouts();
    for (const auto& child : clip.children()) {
        paintObject(painter, *child, area.topLeft());
    }
    m_layouts = outer;
}

void StageRenderer::paintShape(QPainter& painter, const stage::DisplayObject& object, const QRectF& area) {
    paintArt(painter, area, object.art());
}

void StageRenderer::paintTextObject(QPainter& painter, const stage::DisplayObject& object,
                                    const QRectF& area) {
    paintArt(painter, area, object.art());
    paintText(painter, static_cast<const stage::TextField&>(object), area);
}

void StageRenderer::paintVideo(QPainter& painter, const stage::DisplayObject& object, const QRectF& area) {
    const auto& video = static_cast<const stage::VideoSurface&>(object);
    // The picture goes first, since the children are drawn over it.
    VideoSurfacePainter::paint(painter, video, area);
    // The control bar over the picture, kept inside the video's area.
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    for (const auto& child : video.children()) {
        paintObject(painter, *child, area.topLeft());
    }
    painter.restore();
}

// The image is drawn first, then the fill, then the stroke, so an opaque fill hides the image. A
// colour of 0 means that part is not drawn, and an image that cannot be loaded is simply left out.
void StageRenderer::paintArt(QPainter& painter, const QRectF& area, const stage::Art& art,
                             double fillFactor) {
    if (area.isEmpty()) {
        return;
    }
    if (!art.image.empty()) {
        if (const QImage* image = asset(art.image)) {
            painter.drawImage(area, *image);
        }
    }
    if (art.fill == 0 && art.stroke == 0) {
        return;
    }
    // A pen draws half its width on each side of the path. Moving the path in by that half keeps
    // the stroke inside the area: in a box 100 wide, a stroke of 4 runs along 2 and 98 and covers
    // 0 to 4 and 96 to 100.
    const double inset = art.stroke != 0 ? art.strokeWidth / 2 : 0;
    const QRectF shape = area.adjusted(inset, inset, -inset, -inset);
    // A plain rectangle (a background, a row) fills without building and rasterising a path.
    if (art.shape == stage::Art::Shape::Rect && art.radius <= 0 && art.stroke == 0 && fillFactor == 0) {
        painter.fillRect(shape, colourOf(art.fill));
        return;
    }
    // hasClipping() has to be asked because without a clip there is no clip rectangle to compare.
    // The fill cannot be 0 here: the stroke is, and both being 0 has already returned.
    if (art.shape == stage::Art::Shape::Rect && art.radius > 0 && art.stroke == 0 && painter.hasClipping()) {
        // A redraw inside the straight part of a rounded panel fills as a plain rectangle.
        const QRectF shown = painter.clipBoundingRect().intersected(shape);
        // A corner cannot be rounder than half a side: in a box of 200 by 40, a radius of 30
        // counts as 20.
        const double radius = std::min({art.radius, shape.width() / 2, shape.height() / 2});
        // Leaving out the radius at left and right, or at top and bottom, gives two rectangles
        // that no corner cuts into. In a panel of 200 by 100 with a radius of 10, anything between
        // x = 10 and x = 190 has straight edges at full height.
        if (shape.adjusted(radius, 0, -radius, 0).contains(shown) ||
            shape.adjusted(0, radius, 0, -radius).contains(shown)) {
            painter.fillRect(shown, fillColour(art.fill, fillFactor));
            return;
        }
    }
    QPainterPath path;
    if (art.shape == stage::Art::Shape::Ellipse) {
        path.addEllipse(shape);
    } else if (art.radius > 0) {
        path.addRoundedRect(shape, art.radius, art.radius);
    } else {
        path.addRect(shape);
    }
    if (art.fill != 0) {
        painter.fillPath(path, fillColour(art.fill, fillFactor));
    }
    if (art.stroke != 0 && art.strokeWidth > 0) {
        QPen pen(colourOf(art.stroke));
        pen.setWidthF(art.strokeWidth);
        painter.strokePath(path, pen);
    }
}

void StageRenderer::paintText(QPainter& painter, const stage::TextField& text, const QRectF& area) {
    const stage::TextStyle& style = styleOf(text, "body");
    // Rich text is sorted out before the test for emptiness, because its content comes from html()
    // and not from text().
    if (text.isHtml()) {
        paintHtml(painter, text, area, style);
        return;
    }
    if (text.text().empty()) {
        return;
    }
    painter.setPen(colourOf(style.colour));
    const int flags = static_cast<int>(alignmentOf(style.align)) | Qt::AlignTop | Qt::TextWordWrap;
    // A text stays inside its area, as a rich text does: the stage draws again only the areas that change.
    painter.setClipRect(area, Qt::IntersectClip);
    // The pen and the clip set here are not put back; the save and restore round the painter call
    // in paintObject() or paintAroundCover() do that.
    m_texts.draw(painter, area, flags, QString::fromStdString(text.text()), cachedFontFor(style));
}

void StageRenderer::paintHtml(QPainter& painter, const stage::TextField& text, const QRectF& area,
                              const stage::TextStyle& style) {
    // The key holds the style name, the width and the HTML, so one text shown at widths 200 and
    // 300 has two layouts. The height is left out because it only clips the result, and scrolling
    // does not need a new layout either.
    const std::string key = text.styleName() + '\n' + std::to_string(area.width()) + '\n' + text.html();
    CachedDocument& cached = m_documents[key];
    // Keeps the document through the clean-up at the end of a whole drawing; it must be set for a
    // cached document as much as for a new one.
    cached.used = true;
    if (!cached.document) {
        auto document = std::make_unique<OfflineTextDocument>();
        // QTextDocument has a margin by default, which would set rich text off from plain text in
        // the same area.
        document->setDocumentMargin(0);
        document->setDefaultFont(cachedFontFor(style));
        QTextOption option;
        option.setAlignment(alignmentOf(style.align));
        option.setWrapMode(QTextOption::WordWrap);
        document->setDefaultTextOption(option);
        // Font, wrapping and width are set before the HTML goes in, so the first layout is already
        // made with them.
        document->setTextWidth(area.width());
        document->setHtml(QString::fromStdString(text.html()));
        cached.document = std::move(document);
    }
    // Reported at each drawing, also when the document comes from the cache, since the text object
    // asking may not be the one it was laid out for.
    text.reportContentHeight(cached.document->size().height());
    painter.save();
    painter.translate(area.topLeft());
    const QRectF local(0, 0, area.width(), area.height());
    // The clip is set before the scroll shift, so the window stays in place while the text moves
    // under it.
    painter.setClipRect(local, Qt::IntersectClip);
    // A text taller than its area shows the part its scroll offset reaches.
    painter.translate(0, -text.scrollOffset());
    QAbstractTextDocumentLayout::PaintContext context;
    // The colour is given at each drawing and is not part of the stored layout.
    context.palette.setColor(QPalette::Text, colourOf(style.colour));
    // The layout wants its clip in document coordinates: an area 100 high at a scroll offset of 40
    // shows the part from 40 to 140.
    context.clip = local.translated(0, text.scrollOffset());
    cached.document->documentLayout()->draw(&painter, context);
    painter.restore();
}

void StageRenderer::paintButton(QPainter& painter, const stage::Button& button, const QRectF& area) {
    if (!button.enabled()) {
        // Fades the label along with the art, as both are drawn with this painter; the caller's
        // restore ends it.
        painter.setOpacity(painter.opacity() * 0.5);
    }
    double fillFactor = 0;
    // A pressed button stays dark even under the pointer. The hover can come from the button's own
    // state or from the drawing's options, so either is enough to lighten it.
    if (button.state() == stage::Button::State::Down) {
        fillFactor = -1.25;
    } else if (button.state() == stage::Button::State::Over || m_options.hovered == &button) {
        fillFactor = 1.15;
    }
    // A disabled button shows neither hover nor press.
    paintArt(painter, area, button.art(), button.enabled() ? fillFactor : 0);
    if (button.label().empty()) {
        return;
    }
    const stage::TextStyle& style = styleOf(button, "button");
    painter.setPen(colourOf(style.colour));
    const int flags = static_cast<int>(alignmentOf(style.align)) | Qt::AlignVCenter | Qt::TextWordWrap;
    m_texts.draw(painter, area, flags, QString::fromStdString(button.label()), cachedFontFor(style));
}

void StageRenderer::paintInput(QPainter& painter, const stage::InputField& input, const QRectF& area) {
    paintArt(painter, area, input.art());
    // With drawInputText off the box is still drawn, only without its words.
    if (!m_options.drawInputText || input.text().empty()) {
        return;
    }
    const stage::TextStyle& style = styleOf(input, "field");
    painter.setPen(colourOf(style.colour));
    QString shown = QString::fromStdString(input.text());
    if (input.isPassword()) {
        // One dot for each UTF-16 unit, so the drawing gives away the length and nothing else.
        shown = QString(shown.size(), QChar(0x25CF));
    }
    const int flags = static_cast<int>(alignmentOf(style.align)) | Qt::AlignVCenter;
    m_texts.draw(painter, area.adjusted(kFieldPadding, 0, -kFieldPadding, 0), flags, shown,
                 cachedFontFor(style));
}

void StageRenderer::paintPicture(QPainter& painter, const stage::PictureHolder& holder, const QRectF& area) {
    paintArt(painter, area, holder.art());
    // A holder without a picture, or with one that is not a QtPicture, shows only its art.
    const auto* picture = dynamic_cast<const QtPicture*>(holder.picture().get());
    if (!picture) {
        return;
    }
    const QImage& image = picture->image();
    // A picture that is not fitted is drawn at its own size from the top left corner. A null image
    // or an empty area also goes this way, which keeps the divisions below from dividing by zero.
    if (!holder.fitsBox() || image.isNull() || area.isEmpty()) {
        painter.drawImage(area.topLeft(), image);
        return;
    }
    // The smaller ratio makes the whole image fit, and the limit of 1 keeps small images from
    // growing. An image of 400 by 200 in a box of 200 by 200 gets 0.5, becomes 200 by 100 and
    // leaves 50 free above and below.
    const double scale = std::min({1.0, area.width() / image.width(), area.height() / image.height()});
    const QSizeF size(image.width() * scale, image.height() * scale);
    const QRectF target(area.x() + (area.width() - size.width()) / 2,
                        area.y() + (area.height() - size.height()) / 2, size.width(), size.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

void StageRenderer::paintList(QPainter& painter, const stage::ListControl& list, const QRectF& area) {
    paintArt(painter, area, list.art());
    const stage::TextStyle& style = styleOf(list, "body");
    painter.setClipRect(area, Qt::IntersectClip);
    const QFont& font = cachedFontFor(style);
    const QColor text = colourOf(style.colour);
    // The selected row's bar is the text colour made mostly transparent, so it suits whatever
    // style the list has.
    QColor highlight = text;
    highlight.setAlpha(60);
    const auto& items = list.items();
    const int first = list.firstVisibleRow();
    // One row more than fits is drawn, for a row that shows only in part; the clip above cuts it
    // at the edge. With 20 items, a first row of 3 and 5 visible, rows 3 to 8 are drawn.
    const int last = std::min(static_cast<int>(items.size()), first + list.visibleRowCount() + 1);
    for (int row = first; row < last; ++row) {
        // Rows are placed from the first visible one, so that row sits exactly at the top: with a
        // first row of 3, row 5 begins two row heights down.
        const QRectF rowArea(area.x(), area.y() + (row - first) * list.rowHeight(), area.width(),
                             list.rowHeight());
        if (row == list.selectedIndex()) {
            painter.fillRect(rowArea, highlight);
        }
        painter.setPen(text);
        m_texts.draw(painter, rowArea.adjusted(kListPadding, 0, -kListPadding, 0),
                     static_cast<int>(alignmentOf(style.align)) | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(items[static_cast<size_t>(row)].label), font);
    }
}

void StageRenderer::paintScrollBar(QPainter& painter, const stage::ScrollBar& bar, const QRectF& area) {
    const stage::Art& art = bar.art();
    // For a scroll bar the art's fill colours the track and its stroke colours the thumb, not an
    // outline. A colour of 0 picks a translucent white instead.
    const QColor track = art.fill != 0 ? colourOf(art.fill) : QColor(255, 255, 255, 40);
    const QColor thumb = art.stroke != 0 ? colourOf(art.stroke) : QColor(255, 255, 255, 170);
    // Without a radius the ends are fully round, and no radius exceeds half the width: a bar 12
    // wide gets 6 by default and 4 when the art says 4.
    const double radius = std::min(area.width() / 2, art.radius > 0 ? art.radius : area.width() / 2);
    QPainterPath trackPath;
    trackPath.addRoundedRect(area, radius, radius);
    painter.fillPath(trackPath, track);
    const stage::Rect t = bar.thumb();
    QPainterPath thumbPath;
    // The thumb's rectangle is relative to the bar, so the bar's place is added here.
    thumbPath.addRoundedRect(QRectF(area.x() + t.x, area.y() + t.y, t.width, t.height), radius, radius);
    painter.fillPath(thumbPath, thumb);
}

} // namespace qtplatform
