#pragma once

#include "platform/Platform.h"
#include "platform/stage/AppBody.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/DamageArea.h"
#include "platform/stage/FrameClock.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/LayoutLibrary.h"
#include "platform/stage/ModalLayers.h"

#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <typeindex>
#include <vector>

namespace stage {

struct StageOptions {
    double designWidth = 480;
    double designHeight = 800;
    int frameRate = 24;
};

// A press that moves farther than this from where it went down, in design units, is a drag: the pressed
// control is cancelled and no click follows. Small enough that a flick starts at once, large enough that a
// finger's wobble on a tap stays a tap.
constexpr double kDragThreshold = 8;

// The display: one root clip and everything it holds, input in design units (StageInput.cpp), keyboard
// focus and the way back (StageFocus.cpp), modal layers, and the frame clock that plays clips (FrameClock).
//
// Gestures: a press goes to the topmost target under the pointer (see hitTest). While it moves less than
// kDragThreshold it may still become a click. Beyond that it is a drag, owned by the nearest object on the
// target's path that claims drags (a scroll view, a list): the target is cancelled, the owner follows the
// pointer, and the release gives no click. A target that claims drags itself (a scroll bar, a video's seek
// bar) or follows the pointer through startDrag() is not cancelled: it keeps hearing the moves, and the
// release as one outside it, so a drag is never a click either.
class Stage {
public:
    Stage(platform::Platform& platform, const LayoutLibrary& layouts, const ClipRegistry& registry,
          StageOptions options = {});
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    platform::Platform& platform() const { return m_platform; }
    const LayoutLibrary& layouts() const { return m_layouts; }
    const ClipRegistry& registry() const { return m_registry; }
    const StageOptions& options() const { return m_options; }

    // Creates a clip of a class with its layout, not yet on the stage. A class with a layout and no
    // registered code runs as a plain clip. Unknown classes are logged and give nullptr. Without a body the
    // class is one of the stage's first body (the layouts and registry it was made with).
    std::shared_ptr<Clip> createClip(const std::string& className, const AppBody* body = nullptr);
    // Asked before a clip of the first body is made: a class it refuses is logged and gives nullptr, as an
    // unknown one does. Lets the app check a layout against its code before it is first used.
    void setClassGate(std::function<bool(const std::string& className)> gate) {
        m_classGate = std::move(gate);
    }
    // The root of another app body, not yet on the stage, its services set up (AppBody). The stage keeps the
    // body from now until it goes itself. Gives nullptr (logged) when the body lacks its root class, or when
    // its layouts disagree with its classes (each problem logged, as the first body's are at launch).
    std::shared_ptr<Clip> createBodyRoot(const std::shared_ptr<const AppBody>& body);
    // The layouts of a body (the first body's without one).
    const LayoutLibrary& layoutsOf(const AppBody* body) const { return body ? body->layouts() : m_layouts; }
    // Every body mounted so far, each once, in the order of its first mount.
    const std::vector<std::shared_ptr<const AppBody>>& mountedBodies() const { return m_bodies; }
    // Keeps a mounted root alive after the clip that holds it has gone, as a loaded module outlives the
    // screen that showed it: off the stage its sounds play on and its services stay, though it is neither
    // drawn nor reached by input. The stage keeps the newest root kept for each body until another root of
    // that body is kept (the earlier one then goes, unless a clip still holds it) or the stage goes.
    void keepLoaded(const std::shared_ptr<Clip>& root);
    // The root kept for a body, or nullptr.
    Clip* loadedRoot(const AppBody& body) const;
    // Makes a clip of that class the root and shows its first frame.
    Clip* setRoot(const std::string& className);
    Clip* root() const { return m_root.get(); }

    // Stage-wide services, found by Clip::provided<T>() after the clip's own ancestors.
    template <class T> void provide(std::shared_ptr<T> service) {
        m_provided[std::type_index(typeid(T))] = std::move(service);
    }
    void* findProvided(std::type_index type) const;

    // Input in design units.
    void pointerDown(Point point);
    void pointerMove(Point point);
    void pointerUp(Point point);
    // A mouse wheel or touchpad scroll at the point: delta in design units, positive to bring what lies above
    // into view. Goes to the nearest object under the point that scrolls; false when none did.
    bool wheel(Point point, double delta);
    // Whether the press under way has become a drag.
    bool isDragging() const { return m_gesture.dragging; }
    void keyDown(int characterCode);
    // Key codes keyDown() gives a meaning of its own before the key handlers hear of it.
    static constexpr int kTabKey = 9;
    static constexpr int kEnterKey = 13;
    static constexpr int kEscapeKey = 27;
    static constexpr int kSpaceKey = 32;
    // Codes of keys that type no character, which the platform gives as they are.
    static constexpr int kBackspaceKey = 8;
    static constexpr int kDeleteKey = 127;
    // Keys without a character, past the last Unicode code point so that no typed character is one of them.
    static constexpr int kLeftKey = 0x110001;
    static constexpr int kUpKey = 0x110002;
    static constexpr int kRightKey = 0x110003;
    static constexpr int kDownKey = 0x110004;
    static constexpr int kPageUpKey = 0x110005;
    static constexpr int kPageDownKey = 0x110006;
    static constexpr int kHomeKey = 0x110007;
    static constexpr int kEndKey = 0x110008;

    // The topmost shown object under the point that takes pointer events, or nullptr. While a modal layer is
    // open only its owner's objects are found.
    DisplayObject* hitTest(Point point) const;
    // Whether a tap at the object's centre would reach it (or something inside it): it is shown, and nothing
    // drawn over it, nor an open modal layer it lies outside, takes the tap first.
    bool reachable(const DisplayObject* object) const;
    // The stage areas where something shown is drawn over the object (later in drawing order), each cut to
    // the masks that clip it. A platform that lays native widgets over the stage hides and shields them
    // there, so that a drawer opened over a form covers its fields as it covers its texts.
    std::vector<Rect> areasDrawnOver(const DisplayObject& object) const;

    // A modal layer: while its owner is on the stage and shown, a tap outside the owner and Escape call
    // onDismiss and reach nothing else, and the display dims everything but the owner. Opening one for an
    // owner that has one replaces its onDismiss; the newest layer is on top.
    void openModal(DisplayObject& owner, std::function<void()> onDismiss);
    void closeModal(const DisplayObject& owner);
    // The owner of the layer on top, or nullptr.
    DisplayObject* modalOwner() const { return m_modals.top(); }

    // Keyboard focus, over the objects whose kind or focus stop takes it (inputs, enabled buttons, tappable
    // pictures, sliders, lists, scrolling texts) on the screen on top (the modal layer's owner, or the whole
    // stage), in drawing order, inside everything that holds children as hit-testing looks inside it, except
    // a stop that covers what it holds (a list is one stop, not its rows); only those a tap at their centre
    // would reach take it.
    //
    // Keys: the focused object's stop hears a key first. Space presses a play/pause stop of the screen on
    // top unless a field has the focus; otherwise Enter and Space press the focused control.
    DisplayObject* focused() const;
    void setFocus(DisplayObject* object);
    void moveFocus(bool forward);
    // Presses the screen's way back: the last shown clip (in drawing order) whose layout names a back
    // control shown on its frame. False when no screen names one.
    bool pressBack();
    // A tap (press and release) at a point, as the pointer makes it.
    void tapAt(Point point);
    // An object by its path ("AppRoot/MemberScreen/email"), or nullptr.
    DisplayObject* findByPath(std::string_view path) const;

    // Calls tick on every frame of the frame clock until the returned handle goes.
    [[nodiscard]] FrameTick subscribeFrameTick(std::function<void(const FrameTime&)> tick);
    // The monotonic clock now, in milliseconds.
    std::int64_t monotonicMs() const { return m_frames.monotonicMs(); }
    double frameIntervalMs() const { return m_frames.frameIntervalMs(); }

    // Some video surface is on the stage. Drawing asks before it searches the stage for a picture that covers
    // what lies under it: most screens have none.
    bool showsVideo() const;

    // The platform draws when something changed: it registers here and reads the flag.
    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }
    // A change made while this is true is followed by the frame's end (setOnFrameDone), where the platform
    // may draw it in the same turn of the event loop.
    bool inFrame() const { return m_frames.inFrame(); }
    void setOnFrameDone(std::function<void()> onFrameDone) {
        m_frames.setOnFrameDone(std::move(onFrameDone));
    }
    // Everything needs drawing again.
    void markChanged();
    // Only this area (design units) needs drawing again.
    void markChanged(const Rect& area);
    // Only a new picture of a video surface with these bounds needs drawing again: nothing else there
    // changed.
    void markRedrawn(const Rect& area);
    // The areas marked redrawn since the last call, apart from the others; takes them. Whatever a platform
    // does not take this way is in the changed areas.
    std::vector<Rect> takeRedrawnAreas();
    // The area changed since the last call, and whether that is the whole stage; takes it.
    Rect takeChangedArea(bool& everything) {
        foldRedrawnAreas();
        return m_damage.take(everything);
    }
    // The same, as the few rectangles apart that it is made of (DamageArea).
    std::vector<Rect> takeChangedAreas(bool& everything) {
        foldRedrawnAreas();
        return m_damage.takeAreas(everything);
    }
    // Changes whenever an input field may have come into view: one was placed, or something was shown again.
    // Until it changes, the fields on view are those that were, less any that left or were hidden.
    std::uint64_t inputsRevealSerial() const { return m_inputsRevealSerial; }

    void log(std::string_view category, std::string_view line) const;

    // Pictures that could not be fetched are kept in mind while their holders still want them; this loads
    // each of them again, once (the app calls it when the hosts are back).
    void reloadFailedPictures();

private:
    friend class Clip;
    friend class PictureHolder;
    friend class DisplayObject;

    void clipPlaying(Clip* clip, bool playing);
    void becomeDrag(const std::shared_ptr<DisplayObject>& pressed, Point point);
    void beginDrag(DisplayObject* object, Rect bounds);
    void endDrag(DisplayObject* object);
    void objectLeft(DisplayObject* object);
    void noteVideoSurface(std::weak_ptr<DisplayObject> surface);
    DisplayObject* hitTestIn(DisplayObject* object, Point point) const;
    std::vector<std::shared_ptr<DisplayObject>> bubblePath(DisplayObject* target) const;
    void collectAreasDrawn(const DisplayObject& object, const DisplayObject& below, Rect clip, bool& passed,
                           std::vector<Rect>& out) const;
    void collectKeyHandlers(DisplayObject* object, std::vector<std::shared_ptr<DisplayObject>>& out) const;
    void collectFocusable(DisplayObject* object, std::vector<DisplayObject*>& out) const;
    DisplayObject* findBackControl(DisplayObject* object) const;
    FocusStop* findSpaceStop(DisplayObject* object) const;
    DisplayObject* focusScope() const;

    platform::Platform& m_platform;
    const LayoutLibrary& m_layouts;
    const ClipRegistry& m_registry;
    StageOptions m_options;
    std::function<bool(const std::string&)> m_classGate;
    // Kept for the stage's whole life: the code of their clips may live in a module.
    std::vector<std::shared_ptr<const AppBody>> m_bodies;
    // Goes after what may hold its ticks (the root, provided services) and before the bodies whose code the
    // ticks may run.
    FrameClock m_frames;
    std::shared_ptr<Clip> m_root;
    std::map<const AppBody*, std::shared_ptr<Clip>> m_loadedRoots;
    std::map<std::type_index, std::shared_ptr<void>> m_provided;

    std::vector<std::weak_ptr<PictureHolder>> m_failedPictures;
    // Every video surface ever attached to this stage that is still alive: those on the stage are among them.
    std::vector<std::weak_ptr<DisplayObject>> m_videoSurfaces;

    struct Gesture {
        Point pressedAt;
        bool dragging = false;
        bool keptByTarget = false; // the target claims its own drags: it keeps the press
        std::weak_ptr<DisplayObject> owner;
    };
    Gesture m_gesture;
    ModalLayers m_modals;
    bool m_pressedOutsideModal = false;
    std::weak_ptr<DisplayObject> m_focused;
    Point m_lastPointer;
    std::weak_ptr<DisplayObject> m_pressed;
    std::weak_ptr<DisplayObject> m_dragged;
    Point m_dragOffset;
    Rect m_dragBounds;
    void foldRedrawnAreas();

    std::function<void()> m_onChanged;
    DamageArea m_damage;
    std::vector<Rect> m_redrawn;
    std::uint64_t m_inputsRevealSerial = 0;
};

} // namespace stage
