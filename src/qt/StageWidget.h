#pragma once

#include "platform/stage/Stage.h"
#include "qt/StageAccessibility.h"
#include "qt/StageRenderer.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

namespace qtplatform {

// The window's content: the stage scaled to fit, keeping its aspect ratio (letterboxed), drawn sharp at the
// screen's pixel ratio. Pointer, wheel and keyboard input go to the stage in design units; input fields are
// native line edits laid exactly over their stage areas, each masked to the part of its field that nothing
// drawn later covers: a drawer over a form hides the typed text and takes the taps there, as it would if the
// field were drawn by the stage. The stage's keyboard focus decides Qt's: a focused field's line edit has the
// keyboard, otherwise this widget has it; a click on a line edit focuses its field.
//
// Painting happens only when the stage reports a change (coalesced by QWidget::update), so a still stage
// costs nothing. What a frame of the stage's clock changed is painted as soon as the frame is done.
class StageWidget : public QWidget {
public:
    explicit StageWidget(stage::Stage& stage, QWidget* parent = nullptr);
    ~StageWidget() override;

    stage::Stage& stage() { return m_stage; }
    QSize sizeHint() const override;
    // The key that gives the stage a code that is no character (Enter, Escape, Tab...), or 0.
    static int qtKeyOf(int characterCode);

    // Where design units land in the widget, and back.
    QTransform designToWidget() const;
    QPointF toDesign(QPointF widgetPoint) const;
    QPointF toWidget(stage::Point designPoint) const;
    QRectF toWidget(const stage::Rect& designRect) const;

    // The line edit over an input field, once the overlays are in line with the stage; nullptr when none.
    QLineEdit* lineEditFor(const stage::InputField* field) const;
    // Brings every line edit in line with the stage now. After a change only the line edits of fields the
    // changed area touches are placed again (just after the change): a field moves, or something comes over
    // it or goes, only through a change where the field is.
    void syncInputs();
    // Design units one wheel notch scrolls.
    static constexpr double kWheelStep = 48;

    // Runs once, after the first paint has finished.
    void setOnFirstPaint(std::function<void()> onFirstPaint) { m_onFirstPaint = std::move(onFirstPaint); }
    bool hasPainted() const { return m_painted; }

    // What screen readers see of the stage.
    StageAccessibility& accessibility() { return m_accessibility; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Shift+Tab, from this widget or a line edit, walk the stage's focus instead of Qt's.
    bool focusNextPrevChild(bool next) override;

private:
    struct Overlay {
        std::weak_ptr<stage::DisplayObject> field;
        std::unique_ptr<QLineEdit> edit;
        std::uint64_t revision = 0;
        bool revisionSeen = false;
        // Where the field was (design units) when its line edit was last placed; empty until it is shown.
        stage::Rect placedAt;
    };

    static constexpr int kMaxAreasDrawnApart = 4;

    // mayMeetVideo: false when no video surface meets the area, which then need not be searched for one.
    void paintArea(QPainter& painter, const QRect& widgetArea, bool mayMeetVideo);
    stage::Rect designArea(const QRect& widgetArea) const;
    void stageChanged();
    void frameDone();
    void fillBackground(QPainter& painter, const QRect& area, const VideoCover& cover) const;
    void paintPictureAlone(QPainter& painter, const VideoCover& cover);
    // Marks for drawing what the stage changed, and notes it for placing the line edits.
    void takeStageChanges();
    // What a surface's new picture repaints: only the pixels it is copied to, once the one before was copied
    // there too.
    QRect redrawnPixels(const stage::Rect& area);
    // The pixels a surface with these bounds copies its picture to and which nothing else of it touches.
    QRect pictureCopyPixels(const stage::Rect& area) const;
    void syncChangedInputs();
    bool fieldsMayHaveChanged() const;
    void placeChangedInputs();
    bool touchedByChange(const Overlay& overlay) const;
    void updateHover(const stage::DisplayObject* hovered);
    void placeOverlay(Overlay& overlay, const stage::InputField& field);
    // The part of the field's line edit that shows, in the edit's own coordinates.
    QRegion visiblePartOf(const stage::InputField& field, const QRect& editGeometry) const;
    void collectInputs(const stage::DisplayObject& object, std::vector<const stage::InputField*>& out) const;
    void applyStageFocus();
    bool fieldTakesInput(const stage::InputField& field) const;
    static int characterCodeOf(const QKeyEvent& event);

    stage::Stage& m_stage;
    StageRenderer m_renderer;
    StageAccessibility m_accessibility{*this};
    std::map<const stage::InputField*, Overlay> m_overlays;
    std::weak_ptr<stage::DisplayObject> m_hovered;
    // The stage focus last handed to Qt's keyboard focus.
    std::weak_ptr<stage::DisplayObject> m_appliedFocus;
    bool m_syncQueued = false;
    bool m_syncAfterFrame = false;
    // The changes taken are painted at once, once the line edits are in line, rather than on the next turn
    // of the event loop.
    bool m_paintNow = false;
    bool m_paintEverythingNow = false;
    QRegion m_toPaintNow;
    // What changed since the line edits were last placed.
    stage::Rect m_syncArea;
    // Where the last redrawn picture was copied, pixel for pixel, or empty.
    QRect m_pictureCopied;
    bool m_syncEverything = true;
    // The stage's inputsRevealSerial() when its fields were last collected.
    std::uint64_t m_collectedAtReveal = 0;
    bool m_painted = false;
    std::function<void()> m_onFirstPaint;
};

} // namespace qtplatform
