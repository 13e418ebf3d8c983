#pragma once

#include "platform/stage/Controls.h"
#include "platform/stage/LayoutLibrary.h"
#include "platform/stage/Stage.h"
#include "qt/ShapedTextCache.h"
#include "qt/VideoCover.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

class QTextDocument;

namespace qtplatform {

// Draws a stage with QPainter, in design units: the caller sets the painter's transform from design units to
// its device. Every shown object is drawn in its parent's order; masks clip to their global bounds and are
// never drawn themselves. While the stage has a modal layer, everything but its owner is dimmed and the owner
// is drawn over the dimming.
class StageRenderer {
public:
    struct Options {
        // Input fields normally show through native line edits laid over the stage; a picture made without
        // them (a test, a thumbnail) draws their text here instead.
        bool drawInputText = false;
        // The object under the pointer, for the Over state of buttons; may be null.
        const stage::DisplayObject* hovered = nullptr;
        // The object with the keyboard focus, drawn with a ring; may be null.
        const stage::DisplayObject* focused = nullptr;
        // The part of the stage being drawn again (design units), or nothing for all of it: objects outside
        // it are skipped.
        std::optional<stage::Rect> area;
        // With an area: the surface that hides it (found with the painter's transform), under which nothing
        // is drawn; may be null.
        const VideoCover* cover = nullptr;
    };

    StageRenderer();
    ~StageRenderer();
    StageRenderer(const StageRenderer&) = delete;
    StageRenderer& operator=(const StageRenderer&) = delete;

    void paint(QPainter& painter, const stage::Stage& stage, const Options& options);
    // The whole stage at its design size times scale, on an opaque background.
    QImage renderImage(const stage::Stage& stage, double scale, const Options& options);

    // A font for a text style, in design units.
    static QFont fontFor(const stage::TextStyle& style);
    static QColor colourOf(std::uint32_t argb);
    static Qt::Alignment alignmentOf(stage::TextAlign align);

    // An asset picture (a path under assets/, compiled in as :/assets/PATH); null when there is none.
    const QImage* asset(const std::string& path);
    // The plain texts laid out for drawing, kept from paint to paint.
    const ShapedTextCache& texts() const { return m_texts; }

private:
    struct CachedDocument {
        std::unique_ptr<QTextDocument> document;
        bool used = false;
    };

    // How one kind is drawn into its area (in its parent's coordinates); kinds never drawn have none.
    using Painter = void (StageRenderer::*)(QPainter&, const stage::DisplayObject&, const QRectF&);
    struct KindPainter {
        stage::ControlKind kind;
        Painter paint;
    };
    static Painter painterOf(stage::ControlKind kind);

    void paintObject(QPainter& painter, const stage::DisplayObject& object, QPointF origin);
    // Drawn before the cover: whether nothing of it shows, and the clip that keeps it off the cover.
    bool hiddenByCover(const QPainter& painter, const stage::DisplayObject& object, const QRectF& area) const;
    void clipOutCover(QPainter& painter) const;
    void paintAroundCover(QPainter& painter, const stage::DisplayObject& object, const QRectF& area,
                          Painter paintKind);
    bool coverStillAhead() const { return m_options.cover && !m_coverReached; }
    void paintFocusRing(QPainter& painter, const QRectF& area, const stage::Art& art);
    void paintClip(QPainter& painter, const stage::DisplayObject& object, const QRectF& area);
    void paintShape(QPainter& painter, const stage::DisplayObject& object, const QRectF& area);
    void paintTextObject(QPainter& painter, const stage::DisplayObject& object, const QRectF& area);
    void paintVideo(QPainter& painter, const stage::DisplayObject& object, const QRectF& area);
    template <class T, void (StageRenderer::*Paint)(QPainter&, const T&, const QRectF&)>
    void paintAs(QPainter& painter, const stage::DisplayObject& object, const QRectF& area) {
        (this->*Paint)(painter, static_cast<const T&>(object), area);
    }
    void paintArt(QPainter& painter, const QRectF& area, const stage::Art& art, double fillFactor = 0);
    void paintText(QPainter& painter, const stage::TextField& text, const QRectF& area);
    void paintHtml(QPainter& painter, const stage::TextField& text, const QRectF& area,
                   const stage::TextStyle& style);
    void paintButton(QPainter& painter, const stage::Button& button, const QRectF& area);
    void paintInput(QPainter& painter, const stage::InputField& input, const QRectF& area);
    void paintPicture(QPainter& painter, const stage::PictureHolder& holder, const QRectF& area);
    void paintList(QPainter& painter, const stage::ListControl& list, const QRectF& area);
    void paintScrollBar(QPainter& painter, const stage::ScrollBar& bar, const QRectF& area);
    const stage::TextStyle& styleOf(const stage::DisplayObject& object, const char* fallback) const;
    // fontFor(style), made once per family, size and weight: a text drawn again costs no font of its own.
    const QFont& cachedFontFor(const stage::TextStyle& style);

    const stage::LayoutLibrary* m_layouts = nullptr;
    Options m_options;
    const stage::DisplayObject* m_drawnLater = nullptr;
    bool m_coverReached = false;
    bool m_clippedOutCover = false;
    QRegion m_outsideCover;
    std::map<std::string, QImage> m_assets;
    std::map<std::string, CachedDocument> m_documents;
    std::map<std::tuple<std::string, double, bool, bool>, QFont> m_fonts;
    ShapedTextCache m_texts;
};

} // namespace qtplatform
