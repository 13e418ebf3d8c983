#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/FocusStop.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/SelectableRows.h"
#include "platform/stage/Tween.h"

#include <cstdint>
#include <memory>
#include <string>

namespace stage {

// Where a kinetic list's window and rows lie. The window is in the owning clip's coordinates; rows are in
// the content's, which rests with its top-left corner at the window's.
struct KineticGeometry {
    Rect window;
    double rowX = 0;
    double firstRowY = 0;
    double rowSpacing = 0;
};

// A column of rows in a masked window that the fan drags and flicks: a component that the list's clip owns,
// built on the clip's showing with setUp(), filled with addRow().
//
// The content moves only vertically. Its resting range runs from top − overlap to top, where top is the
// window's top edge and overlap the content's height less the window's (never below 0), measured at each
// press. Beyond either end of the range a drag moves the content half as far as the pointer. The content's
// position is sampled at most every kSampleIntervalMs; on release the two latest samples give the throw's
// velocity, and the content is thrown: it slows as a Fling does, eases out quintically and comes to rest
// inside the range in Fling::kShortestMs..kLongestMs, plus at most kLongestOvershootMs when the throw
// carries it past an end and back. A press stops a throw under way.
//
// Taps and drags: a press that travels less than the stage's drag threshold (kDragThreshold) is a tap and
// reaches the row under it (a row is tappable through its click handler); once past the threshold the press
// is the list's drag, the row hears a cancel and no click, and the content follows the pointer from where it
// went down, so the first move catches up the threshold's distance at once. A pointer that stood still for
// more than kSampleIntervalMs before the release throws with velocity 0: the list stays, or settles back
// into its range.
//
// Every pointer move repaints at once (not at the next frame tick); throws run on the stage's frame clock.
// Rows that lie wholly outside the window are hidden (visible() is false), so a long list draws and hit-tests
// only what shows; rows are measured by their own bounds whether shown or not.
//
// The window is one stop of the keyboard's focus walk (a RowStop): the keys move a selection that scrolls
// into view, and Enter taps the selected row. The wheel scrolls the content within its resting range.
class KineticList : public SelectableRows {
public:
    static constexpr double kLongestOvershootMs = 1000;
    static constexpr double kSampleIntervalMs = 50;

    // A strip (StopRole::Strip) also moves its selection by a row with Left and Right.
    KineticList(Clip& owner, KineticGeometry geometry, StopRole role = StopRole::List);
    // Takes the geometry from the owner's layout at each set-up: the window is the rectangle of the owner's
    // control of that name (a rect the layout places, drawn or not), the rows come from that line's
    // `row-x`, `first-row-y` and `row-spacing`.
    KineticList(Clip& owner, std::string windowName, StopRole role = StopRole::List);
    ~KineticList() override;
    KineticList(const KineticList&) = delete;
    KineticList& operator=(const KineticList&) = delete;

    // Builds the window, its mask and an empty content in the owner, replacing those of an earlier set-up.
    // They stay across the owner's later frames (a list stays under what its next frames show) until the
    // next set-up or the owner goes. Call it from the frame's set-up, before filling rows. A list that takes
    // its geometry from the layout and finds no window there logs it and stays as it was.
    void setUp();
    // Adds the next row (k = rows so far) at (rowX, firstRowY + k × rowSpacing) of the content.
    void addRow(std::shared_ptr<Clip> row);
    int rowCount() const override { return m_rows; }

    // SelectableRows: a row reads as the texts it shows; choosing it taps it.
    std::string rowLabel(int row) const override;
    int rowsPerPage() const override;
    void showRow(int row) override;
    void chooseRow(int row) override;
    std::optional<Rect> rowArea(int row) const override;
    // The window that takes the list's presses, the stop of the focus walk; null before setUp().
    Clip* window() const;
    // What a screen reader calls the list ("Products"); kept across set-ups.
    void setReaderLabel(std::string label) { m_readerLabel = std::move(label); }

    const KineticGeometry& geometry() const { return m_geometry; }
    Clip* content() const { return m_content.get(); }
    double top() const { return m_geometry.window.y; }
    double contentY() const;
    // The content's height less the window's, at least 0; measured now.
    double overlap() const;

    bool isDragging() const { return m_dragging; }
    bool isThrowing() const { return m_throw.isRunning() || m_settle.isRunning(); }
    void stopThrow();
    // The velocity the last release threw with (design units per second, positive downwards).
    double releaseVelocity() const { return m_releaseVelocity; }
    // Throws the content from where it is, as a release at that velocity does.
    void throwWith(double velocity);

private:
    class Window;
    friend class Window;

    void pressed(Point at);
    void moved(Point at);
    void released(Point at);
    void moveContentTo(double y);
    bool wheeled(double delta);
    DisplayObject* row(int index) const;
    void showIfInWindow(DisplayObject& row) const;
    void sampleIfDue(std::int64_t now);
    double velocityAtRelease(std::int64_t now) const;
    void settleBackFrom(double y, double limit);
    std::int64_t now() const;
    bool readGeometryFromLayout();

    Clip& m_owner;
    KineticGeometry m_geometry;
    StopRole m_role;
    std::string m_readerLabel;
    std::string m_windowName; // empty: the geometry given at construction
    std::shared_ptr<Window> m_window;
    std::shared_ptr<Clip> m_content;
    int m_rows = 0;

    bool m_dragging = false;
    double m_grabOffset = 0;
    double m_overlapAtPress = 0;
    double m_y1 = 0, m_y2 = 0;
    std::int64_t m_t1 = 0, m_t2 = 0;
    std::int64_t m_lastMoveMs = 0;
    double m_releaseVelocity = 0;
    Tween m_throw;
    Tween m_settle;
};

} // namespace stage
