#include "qt/StageWidget.h"

#include "platform/stage/ReaderTree.h"
#include "platform/stage/VideoSurface.h"
#include "qt/VideoCover.h"
#include "qt/VideoSurfacePainter.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace qtplatform {

namespace {

// Room between a field's edge and its text, in design units.
constexpr double kFieldPadding = 10;

// Touching edges count: a cover that ends where a field starts may still reach it once rounded to pixels.
bool meet(const stage::Rect& a, const stage::Rect& b) {
    return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}

// Tells the stage when the fan clicks into a line edit, so its focus follows.
class FieldFocusWatcher : public QObject {
public:
    FieldFocusWatcher(QObject* parent, stage::Stage& stage, std::weak_ptr<stage::DisplayObject> field)
        : QObject(parent), m_stage(stage), m_field(std::move(field)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            if (auto field = m_field.lock(); field && field->isShown()) {
                m_stage.setFocus(field.get());
            }
        }
        return false;
    }

private:
    stage::Stage& m_stage;
    std::weak_ptr<stage::DisplayObject> m_field;
};

} // namespace

StageWidget::StageWidget(stage::Stage& stage, QWidget* parent) : QWidget(parent), m_stage(stage) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    StageAccessibility::installFactory();
    m_stage.setOnChanged([this] { stageChanged(); });
    m_stage.setOnFrameDone([this] { frameDone(); });
}

StageWidget::~StageWidget() {
    m_stage.setOnChanged(nullptr);
    m_stage.setOnFrameDone(nullptr);
    m_overlays.clear();
}

QSize StageWidget::sizeHint() const {
    const auto& design = m_stage.options();
    return {static_cast<int>(design.designWidth), static_cast<int>(design.designHeight)};
}

QTransform StageWidget::designToWidget() const {
    const auto& design = m_stage.options();
    const double scale = std::min(width() / design.designWidth, height() / design.designHeight);
    const double left = (width() - design.designWidth * scale) / 2;
    const double top = (height() - design.designHeight * scale) / 2;
    return QTransform(scale, 0, 0, scale, left, top);
}

QPointF StageWidget::toDesign(QPointF widgetPoint) const {
    return designToWidget().inverted().map(widgetPoint);
}

QPointF StageWidget::toWidget(stage::Point designPoint) const {
    return designToWidget().map(QPointF(designPoint.x, designPoint.y));
}

QRectF StageWidget::toWidget(const stage::Rect& designRect) const {
    return designToWidget().mapRect(QRectF(designRect.x, designRect.y, designRect.width, designRect.height));
}

void StageWidget::stageChanged() {
    // A frame's changes are drawn when the frame is done, in the turn of the event loop the frame's timer
    // woke: a queued sync and a posted paint request would each cost the loop another turn.
    if (m_stage.inFrame()) {
        m_syncAfterFrame = true;
        return;
    }
    if (!m_syncQueued) {
        m_syncQueued = true;
        // After the logic's handler is done: the screen may change many times within one event (a level
        // meter's segments, a list's rows), and is marked for drawing once for all of them.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_syncQueued = false;
                syncChangedInputs();
            },
            Qt::QueuedConnection);
    }
}

void StageWidget::frameDone() {
    if (!m_syncAfterFrame) {
        return;
    }
    m_syncAfterFrame = false;
    m_paintNow = true;
    syncChangedInputs();
    m_paintNow = false;
    if (m_paintEverythingNow) {
        repaint();
    } else if (!m_toPaintNow.isEmpty()) {
        repaint(m_toPaintNow);
    }
    m_paintEverythingNow = false;
    m_toPaintNow = {};
}

void StageWidget::takeStageChanges() {
    bool everything = false;
    const std::vector<stage::Rect> redrawn = m_stage.takeRedrawnAreas();
    const std::vector<stage::Rect> areas = m_stage.takeChangedAreas(everything);
    if (everything) {
        if (m_paintNow) {
            m_paintEverythingNow = true;
        } else {
            update();
        }
        m_syncEverything = true;
        return;
    }
    QRegion changed;
    for (const stage::Rect& area : redrawn) {
        changed += redrawnPixels(area);
        m_syncArea = m_syncArea.isEmpty() ? area : unite(m_syncArea, area);
    }
    for (const stage::Rect& area : areas) {
        changed += toWidget(area).toAlignedRect().adjusted(-1, -1, 1, 1);
        m_syncArea = m_syncArea.isEmpty() ? area : unite(m_syncArea, area);
    }
    if (m_paintNow) {
        m_toPaintNow += changed;
    } else {
        update(changed);
    }
}

QRect StageWidget::redrawnPixels(const stage::Rect& area) {
    const QRect copied = pictureCopyPixels(area);
    // The first picture copied there also repaints the band round it, where the one before may have been
    // drawn scaled.
    const bool sameCopyAsBefore = !copied.isEmpty() && copied == m_pictureCopied;
    m_pictureCopied = copied;
    return sameCopyAsBefore ? copied : toWidget(area).toAlignedRect().adjusted(-1, -1, 1, 1);
}

QRect StageWidget::pictureCopyPixels(const stage::Rect& area) const {
    if (devicePixelRatioF() != 1) {
        return {};
    }
    const VideoCover cover = VideoCover::find(m_stage, area, designToWidget());
    const auto* surface = dynamic_cast<const stage::VideoSurface*>(cover.surface());
    if (!surface || surface->globalBounds() != area) {
        return {};
    }
    const QRectF onWidget = designToWidget().mapRect(VideoSurfacePainter::drawnArea(*surface));
    const QRect copied = VideoSurfacePainter::unscaledRect(onWidget);
    // Only when every pixel the copy lands on is one that the surface's clip and the stage's keep.
    const QRect kept =
        VideoSurfacePainter::picturePixels(*surface, onWidget, QTransform()) & QRect(QPoint(0, 0), size());
    return kept == copied ? copied : QRect();
}

void StageWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRegion& region = event->region();
    // Areas apart are drawn apart, so that what lies between them is not drawn again; a region of many small
    // pieces (one drawn round another) is drawn as one.
    if (event->rect() == rect() || region.rectCount() == 1 || region.rectCount() > kMaxAreasDrawnApart) {
        paintArea(painter, event->rect(), true);
    } else {
        // One walk of the stage tells whether a video meets any of the areas at all.
        const bool mayMeetVideo =
            !VideoCover::find(m_stage, designArea(event->rect()), designToWidget()).isEmpty();
        for (const QRect& area : region) {
            paintArea(painter, area, mayMeetVideo);
        }
    }
    painter.end();
    if (!m_painted) {
        m_painted = true;
        if (m_onFirstPaint) {
            auto onFirstPaint = std::move(m_onFirstPaint);
            onFirstPaint();
        }
    }
}

stage::Rect StageWidget::designArea(const QRect& widgetArea) const {
    const QRectF area = designToWidget().inverted().mapRect(QRectF(widgetArea));
    return stage::Rect{area.x(), area.y(), area.width(), area.height()};
}

void StageWidget::paintArea(QPainter& painter, const QRect& widgetArea, bool mayMeetVideo) {
    StageRenderer::Options options;
    options.hovered = m_hovered.lock().get();
    options.focused = m_stage.focused();
    VideoCover cover;
    painter.resetTransform();
    painter.setClipRect(widgetArea);
    if (widgetArea != rect()) {
        options.area = designArea(widgetArea);
        // A playing picture repaints its surface many times a second: what lies under it is not drawn.
        if (mayMeetVideo) {
            cover = VideoCover::find(m_stage, *options.area, designToWidget());
        }
        if (!cover.isEmpty()) {
            options.cover = &cover;
        }
        // Where only the surface's picture shows, it is all that is drawn.
        if (cover.pictureOnlyPixels().contains(widgetArea) && devicePixelRatioF() == 1) {
            paintPictureAlone(painter, cover);
            return;
        }
    }
    fillBackground(painter, widgetArea, cover);
    const auto& design = m_stage.options();
    painter.setTransform(designToWidget());
    QRectF clip(0, 0, design.designWidth, design.designHeight);
    if (options.area) {
        // The painter's own clip, not only the widget's, so that what is drawn knows how little shows.
        clip = clip.intersected(
            QRectF(options.area->x, options.area->y, options.area->width, options.area->height));
    }
    painter.setClipRect(clip);
    m_renderer.paint(painter, m_stage, options);
}

void StageWidget::paintPictureAlone(QPainter& painter, const VideoCover& cover) {
    const auto& surface = static_cast<const stage::VideoSurface&>(*cover.surface());
    painter.setTransform(designToWidget());
    VideoSurfacePainter::paint(painter, surface, VideoSurfacePainter::drawnArea(surface));
}

// Black where nothing else is drawn. Around a covering picture only the thin band outside it is filled, rect
// by rect: a fill clipped to a region with a hole goes through the painter's span clipping line by line.
void StageWidget::fillBackground(QPainter& painter, const QRect& area, const VideoCover& cover) const {
    if (cover.isEmpty()) {
        painter.fillRect(area, Qt::black);
        return;
    }
    for (const QRect& band : QRegion(area) - cover.hiddenPixels()) {
        painter.fillRect(band, Qt::black);
    }
}

void StageWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    syncInputs();
}

void StageWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A tap on the stage takes the keyboard from a line edit, as tapping outside a field does; the focus ring
    // is for the keyboard, and goes with a tap.
    setFocus(Qt::MouseFocusReason);
    m_stage.setFocus(nullptr);
    const QPointF p = toDesign(event->position());
    m_stage.pointerDown({p.x(), p.y()});
}

void StageWidget::mouseMoveEvent(QMouseEvent* event) {
    const QPointF p = toDesign(event->position());
    if (event->buttons() & Qt::LeftButton) {
        m_stage.pointerMove({p.x(), p.y()});
        return;
    }
    updateHover(m_stage.hitTest({p.x(), p.y()}));
}

void StageWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPointF p = toDesign(event->position());
    m_stage.pointerUp({p.x(), p.y()});
    updateHover(m_stage.hitTest({p.x(), p.y()}));
}

void StageWidget::wheelEvent(QWheelEvent* event) {
    const QPointF p = toDesign(event->position());
    // A touchpad reports pixels; a mouse wheel reports eighths of a degree, 120 to a notch.
    const double scale = designToWidget().m11();
    const double delta = !event->pixelDelta().isNull() && scale > 0
                             ? event->pixelDelta().y() / scale
                             : event->angleDelta().y() / 120.0 * kWheelStep;
    if (!m_stage.wheel({p.x(), p.y()}, delta)) {
        event->ignore();
        return;
    }
    event->accept();
}

void StageWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    updateHover(nullptr);
}

void StageWidget::updateHover(const stage::DisplayObject* hovered) {
    const stage::DisplayObject* button =
        hovered && hovered->kind() == stage::ControlKind::Button ? hovered : nullptr;
    if (button == m_hovered.lock().get()) {
        return;
    }
    m_hovered = button ? const_cast<stage::DisplayObject*>(button)->weak_from_this()
                       : std::weak_ptr<stage::DisplayObject>();
    update();
}

namespace {

struct NamedKey {
    int code;
    Qt::Key key;
};

// Keys that type no character, by the code the stage knows each by.
constexpr NamedKey kNamedKeys[] = {
    {stage::Stage::kEnterKey, Qt::Key_Return},
    {stage::Stage::kEscapeKey, Qt::Key_Escape},
    {stage::Stage::kBackspaceKey, Qt::Key_Backspace},
    {stage::Stage::kTabKey, Qt::Key_Tab},
    {stage::Stage::kDeleteKey, Qt::Key_Delete},
    // Keys without a character go to the stage by its names for them.
    {stage::Stage::kLeftKey, Qt::Key_Left},
    {stage::Stage::kUpKey, Qt::Key_Up},
    {stage::Stage::kRightKey, Qt::Key_Right},
    {stage::Stage::kDownKey, Qt::Key_Down},
    {stage::Stage::kPageUpKey, Qt::Key_PageUp},
    {stage::Stage::kPageDownKey, Qt::Key_PageDown},
    {stage::Stage::kHomeKey, Qt::Key_Home},
    {stage::Stage::kEndKey, Qt::Key_End},
};

} // namespace

int StageWidget::qtKeyOf(int characterCode) {
    for (const NamedKey& named : kNamedKeys) {
        if (named.code == characterCode) {
            return named.key;
        }
    }
    return 0;
}

int StageWidget::characterCodeOf(const QKeyEvent& event) {
    // The keypad's Enter is Return to the stage.
    const int key = event.key() == Qt::Key_Enter ? Qt::Key_Return : event.key();
    for (const NamedKey& named : kNamedKeys) {
        if (named.key == key) {
            return named.code;
        }
    }
    const QString text = event.text();
    if (text.isEmpty() || !text.at(0).isPrint()) {
        return 0;
    }
    return static_cast<int>(text.toUcs4().value(0));
}

bool StageWidget::focusNextPrevChild(bool next) {
    m_stage.moveFocus(next);
    return true;
}

void StageWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Backtab) {
        m_stage.moveFocus(false);
        return;
    }
    const int code = characterCodeOf(*event);
    if (code == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    m_stage.keyDown(code);
}

QLineEdit* StageWidget::lineEditFor(const stage::InputField* field) const {
    auto it = m_overlays.find(field);
    return it == m_overlays.end() ? nullptr : it->second.edit.get();
}

void StageWidget::collectInputs(const stage::DisplayObject& object,
                                std::vector<const stage::InputField*>& out) const {
    if (!object.visible()) {
        return;
    }
    if (object.kind() == stage::ControlKind::Input) {
        out.push_back(static_cast<const stage::InputField*>(&object));
    }
    for (const auto& child : stage::childrenOf(object)) {
        collectInputs(*child, out);
    }
}

void StageWidget::syncInputs() {
    m_syncEverything = true;
    syncChangedInputs();
}

bool StageWidget::touchedByChange(const Overlay& overlay) const {
    return m_syncEverything || overlay.placedAt.isEmpty() || meet(overlay.placedAt, m_syncArea);
}

void StageWidget::syncChangedInputs() {
    takeStageChanges();
    // Overlays of fields that are gone (or off the stage) go first, so a new field at a reused address is
    // new.
    std::erase_if(m_overlays, [](const auto& entry) {
        auto field = entry.second.field.lock();
        return !field || field.get() != entry.first || !field->isOnStage();
    });
    if (fieldsMayHaveChanged()) {
        placeChangedInputs();
    }
    m_syncEverything = false;
    m_syncArea = {};
    applyStageFocus();
    m_accessibility.update();
}

// Walking the whole stage for its fields costs more than a meter's frame: it is done only when a field may
// have come, gone out of view or moved.
bool StageWidget::fieldsMayHaveChanged() const {
    if (m_syncEverything || m_stage.inputsRevealSerial() != m_collectedAtReveal) {
        return true;
    }
    return std::any_of(m_overlays.begin(), m_overlays.end(),
                       [this](const auto& entry) { return touchedByChange(entry.second); });
}

void StageWidget::placeChangedInputs() {
    m_collectedAtReveal = m_stage.inputsRevealSerial();
    std::vector<const stage::InputField*> shown;
    if (m_stage.root()) {
        collectInputs(*m_stage.root(), shown);
    }
    for (auto& [field, overlay] : m_overlays) {
        if (std::find(shown.begin(), shown.end(), field) == shown.end()) {
            overlay.edit->hide();
            overlay.placedAt = {};
        }
    }
    for (const stage::InputField* field : shown) {
        auto it = m_overlays.find(field);
        if (it == m_overlays.end()) {
            Overlay overlay;
            overlay.field = const_cast<stage::InputField*>(field)->weak_from_this();
            overlay.edit = std::make_unique<QLineEdit>(this);
            overlay.edit->setFrame(false);
            overlay.edit->setAttribute(Qt::WA_MacShowFocusRect, false);
            QLineEdit* edit = overlay.edit.get();
            std::weak_ptr<stage::DisplayObject> weak = overlay.field;
            QObject::connect(edit, &QLineEdit::textEdited, edit, [weak](const QString& text) {
                if (auto object = weak.lock()) {
                    static_cast<stage::InputField*>(object.get())->setTextFromUser(text.toStdString());
                }
            });
            edit->installEventFilter(new FieldFocusWatcher(edit, m_stage, weak));
            // Enter is not taken by a line edit: it goes on to this widget, and so to the stage as code 13.
            it = m_overlays.emplace(field, std::move(overlay)).first;
        }
        if (touchedByChange(it->second)) {
            placeOverlay(it->second, *field);
            // What a reader calls the field (its caption) changes with what is around it.
            const QString name = QString::fromStdString(stage::readerName(*field));
            if (it->second.edit->accessibleName() != name) {
                it->second.edit->setAccessibleName(name);
            }
        }
    }
}

bool StageWidget::fieldTakesInput(const stage::InputField& field) const {
    if (!field.isShown()) {
        return false;
    }
    // An open drawer or picker holds the screen: the fields behind it are out of reach.
    const stage::DisplayObject* modal = m_stage.modalOwner();
    for (const stage::DisplayObject* o = &field; modal && o; o = o->parent()) {
        if (o == modal) {
            return true;
        }
    }
    return modal == nullptr;
}

void StageWidget::applyStageFocus() {
    stage::DisplayObject* focused = m_stage.focused();
    if (!focused || focused == m_appliedFocus.lock().get()) {
        return;
    }
    m_appliedFocus = focused->weak_from_this();
    if (focused->kind() == stage::ControlKind::Input) {
        if (QLineEdit* edit = lineEditFor(static_cast<const stage::InputField*>(focused))) {
            edit->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    setFocus(Qt::TabFocusReason);
}

void StageWidget::placeOverlay(Overlay& overlay, const stage::InputField& field) {
    QLineEdit& edit = *overlay.edit;
    const QRectF area = toWidget(field.globalBounds());
    const double scale = designToWidget().m11();
    // A field of a mounted app body takes its styles from that body.
    const stage::LayoutLibrary& layouts = field.parent() ? field.parent()->layouts() : m_stage.layouts();
    const stage::TextStyle& style =
        layouts.style(field.styleName().empty() && layouts.hasStyle("field") ? "field" : field.styleName());
    QFont font = StageRenderer::fontFor(style);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.sizePx * scale))));
    if (edit.font() != font) {
        edit.setFont(font);
    }
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Text, StageRenderer::colourOf(style.colour));
    palette.setColor(QPalette::Base, Qt::transparent);
    edit.setPalette(palette);
    edit.setAlignment(StageRenderer::alignmentOf(style.align) | Qt::AlignVCenter);
    const int padding = static_cast<int>(std::lround(kFieldPadding * scale));
    if (edit.textMargins().left() != padding) {
        edit.setTextMargins(padding, 0, padding, 0);
    }
    edit.setEchoMode(field.isPassword() ? QLineEdit::Password : QLineEdit::Normal);
    edit.setMaxLength(field.maxLength() > 0 ? field.maxLength() : 32767);
    if (!overlay.revisionSeen || overlay.revision != field.revision()) {
        overlay.revisionSeen = true;
        overlay.revision = field.revision();
        const QString text = QString::fromStdString(field.text());
        if (edit.text() != text) {
            edit.setText(text);
        }
    }
    overlay.placedAt = field.globalBounds();
    const QRect geometry = area.toAlignedRect();
    edit.setGeometry(geometry);
    const QRegion visible = visiblePartOf(field, geometry);
    if (visible == QRegion(QRect(QPoint(0, 0), geometry.size()))) {
        edit.clearMask();
    } else if (!visible.isEmpty()) {
        edit.setMask(visible);
    }
    // An empty mask would mean no mask at all: a field covered whole is hidden instead.
    edit.setVisible(fieldTakesInput(field) && !visible.isEmpty());
}

QRegion StageWidget::visiblePartOf(const stage::InputField& field, const QRect& editGeometry) const {
    const auto& design = m_stage.options();
    QRegion visible(editGeometry);
    // Masks cut line edits too: a field scrolled out of its mask's area is not shown.
    for (const stage::DisplayObject* o = &field; o; o = o->parent()) {
        if (auto mask = o->mask()) {
            visible &= QRegion(toWidget(mask->globalBounds()).toAlignedRect());
        }
    }
    visible &= QRegion(toWidget(stage::Rect{0, 0, design.designWidth, design.designHeight}).toAlignedRect());
    for (const stage::Rect& over : m_stage.areasDrawnOver(field)) {
        // Rounded outwards: a covering edge never lets a sliver of the field through.
        const QRectF r = toWidget(over);
        visible -= QRegion(QRect(
            QPoint(static_cast<int>(std::floor(r.left())), static_cast<int>(std::floor(r.top()))),
            QPoint(static_cast<int>(std::ceil(r.right())) - 1, static_cast<int>(std::ceil(r.bottom())) - 1)));
    }
    return visible.translated(-editGeometry.topLeft());
}

} // namespace qtplatform
