#pragma once

#include "platform/stage/FocusStop.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/Layout.h"

#include <functional>
#include <memory>
#include <string>

namespace stage {

class Clip;
class Stage;

// Anything on the stage: a clip, a text, an input, a button, a picture, art. Objects are owned by their
// parent clip through shared pointers; handlers elsewhere hold weak ones.
//
// Pointer handlers bubble: an event whose target is this object or one of its descendants runs this object's
// handler too, target first. Each handler is a single slot; setting it again replaces it, so a frame that
// wires its controls on every showing never piles up handlers.
class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    explicit DisplayObject(ControlKind kind);
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    ControlKind kind() const { return m_kind; }
    const std::string& name() const { return m_name; }
    void setName(std::string name);

    double x() const { return m_x; }
    double y() const { return m_y; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    void setPosition(double x, double y);
    void setSize(double width, double height);
    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    const Art& art() const { return m_art; }
    void setArt(const Art& art);
    const std::string& styleName() const { return m_style; }
    void setStyleName(std::string style);
    // What a screen reader calls the object, when its layout says (`reads=`); empty otherwise.
    const std::string& readerLabel() const { return m_readerLabel; }
    void setReaderLabel(std::string label) { m_readerLabel = std::move(label); }

    Clip* parent() const { return m_parent; }
    Stage* stage() const { return m_stage; }
    bool isOnStage() const { return m_onStage; }
    // True when this object and all its ancestors are visible and on the stage.
    bool isShown() const;
    Point globalPosition() const;
    // The area this object covers, in its own coordinates (a clip covers the union of its children).
    virtual Rect localBounds() const { return {0, 0, m_width, m_height}; }
    Rect globalBounds() const;
    // Instance names from the outermost clip joined by "/".
    std::string path() const;

    void setOnClick(std::function<void()> handler) { m_onClick = std::move(handler); }
    void setOnPointerDown(std::function<void(Point)> handler) { m_onPointerDown = std::move(handler); }
    void setOnPointerMove(std::function<void(Point)> handler) { m_onPointerMove = std::move(handler); }
    void setOnPointerUp(std::function<void(Point)> handler) { m_onPointerUp = std::move(handler); }
    void setOnKey(std::function<void(int)> handler) { m_onKey = std::move(handler); }
    // Runs when a press on this object is called off: it became a drag, so no click follows.
    void setOnCancel(std::function<void()> handler) { m_onCancel = std::move(handler); }
    bool hasClickHandler() const { return static_cast<bool>(m_onClick); }

    // How the keyboard and readers reach the object beyond what its kind says (see FocusStop); set by the
    // kind itself or by the component that drives the object. Null for none.
    FocusStop* focusStop() const { return m_focusStop.get(); }
    void setFocusStop(std::unique_ptr<FocusStop> stop) { m_focusStop = std::move(stop); }

    // Whether pointer events may target this object. Art is not a target; a tap on it goes to its clip.
    bool isPointerTarget() const { return m_pointerTarget; }
    void setPointerTarget(bool target) { m_pointerTarget = target; }

    // Draws and hit-tests this object only inside the mask's area; the mask itself is never drawn.
    void setMask(const std::shared_ptr<DisplayObject>& mask);
    std::shared_ptr<DisplayObject> mask() const { return m_mask.lock(); }
    bool isMask() const { return m_isMask; }

    // Follows the pointer until release or stopDrag(), keeping the offset at which it was grabbed; its
    // position stays inside bounds (in the parent's coordinates).
    void startDrag(Rect bounds);
    void stopDrag();

protected:
    // Marks the stage as needing a repaint.
    void changed();
    // Marks the object's area for a repaint when only what it shows changed, not its bounds (a video's next
    // picture): the bounds measured up its chain are kept, and the area is among the stage's redrawn ones.
    void redrawn();
    // Built-in behaviour of a control type, run before the bubbling handlers; local coordinates.
    virtual void pointerDownInside(Point) {}
    virtual void pointerMovedWhilePressed(Point) {}
    virtual void pointerUpAfterPress(Point, bool /*inside*/) {}
    // The press on this object became a drag that something else owns: no move, release or click follows.
    virtual void pointerCancelled() {}

    // Gestures, for objects that scroll. Those that claim drags own a press on themselves or anything inside
    // them once it moves past the threshold; points are in stage coordinates.
    virtual bool claimsDrags() const { return false; }
    // A press began on this object or inside it (a throw under way stops here, say).
    virtual void pressWithin(Point) {}
    virtual void dragBegan(Point /*pressedAt*/, Point /*now*/) {}
    virtual void dragMoved(Point) {}
    virtual void dragEnded(Point) {}
    // Scrolls by delta design units; false to let the wheel go on to an ancestor.
    virtual bool wheelScrolled(double /*delta*/) { return false; }
    virtual void attachedToStage() {}
    virtual void detachedFromStage() {}

private:
    friend class Clip;
    friend class Stage;

    void forgetBoundsUpward();

    void attach(Clip* parent, Stage* stage);
    // Takes the object off the stage; its own children stay with it.
    void detach();
    void markOffStage();
    Point toLocal(Point global) const;

    ControlKind m_kind;
    std::string m_name;
    double m_x = 0;
    double m_y = 0;
    double m_width = 0;
    double m_height = 0;
    bool m_visible = true;
    bool m_pointerTarget = true;
    bool m_onStage = false;
    bool m_isMask = false;
    // A clip's bounds are the union of its children's, kept until something under it changes: every change
    // goes through changed(), which forgets them on the way up (forgetBoundsUpward).
    mutable Rect m_cachedBounds;
    mutable bool m_boundsCached = false;
    Art m_art;
    std::string m_style;
    std::string m_readerLabel;
    Clip* m_parent = nullptr;
    Stage* m_stage = nullptr;
    std::weak_ptr<DisplayObject> m_mask;
    std::function<void()> m_onClick;
    std::function<void(Point)> m_onPointerDown;
    std::function<void(Point)> m_onPointerMove;
    std::function<void(Point)> m_onPointerUp;
    std::function<void(int)> m_onKey;
    std::function<void()> m_onCancel;
    std::unique_ptr<FocusStop> m_focusStop;
};

} // namespace stage
