#pragma once

#include "platform/Platform.h"
#include "platform/stage/CallbackScope.h"
#include "platform/stage/ControlKinds.h"
#include "platform/stage/Controls.h"
#include "platform/stage/DisplayObject.h"
#include "platform/stage/Layout.h"
#include "platform/stage/ValueField.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace stage {

class AppBody;
class LayoutLibrary;
class VideoSurface;

// How long a child that the logic adds itself stays.
enum class ChildLifetime {
    Showing, // removed when the clip leaves the frame that added it
    Clip,    // stays until removed or the clip goes
};

// A clip: numbered frames with optional labels, and the children its layout places on them.
//
// Showing a frame (by a move or by playing into it) first brings the children in line with the layout:
// children whose frame range ends are removed, those whose range starts are created, and those that span
// both frames stay the same objects. Then the frame's set-up runs, then child clips that appeared start on
// their own frame 1. A frame shown again runs its set-up again. A move to a frame or label the clip lacks
// writes a line to the debug log and leaves the clip where it is.
class Clip : public DisplayObject {
public:
    static constexpr ControlKind kKind = ControlKind::Clip;

    Clip();
    ~Clip() override;

    const std::string& className() const { return m_className; }
    const ClipLayout* layout() const { return m_layout; }
    // The app body whose layouts and classes this clip comes from; nullptr for the stage's first body.
    const AppBody* body() const { return m_body; }
    // The layouts (and text styles) of this clip's body.
    const LayoutLibrary& layouts() const;

    // Timeline
    int currentFrame() const;
    int totalFrames() const;
    std::string currentLabel() const;
    bool isPlaying() const { return m_playing; }
    void stop();
    void play();
    void gotoAndStop(int frame);
    void gotoAndStop(std::string_view label);
    void gotoAndPlay(int frame);
    void gotoAndPlay(std::string_view label);
    void nextFrame();
    void prevFrame();
    // Moves of the clip that holds this one. Without a parent they are logged and dropped.
    void parentGotoAndStop(std::string_view label);
    void parentGotoAndPlay(std::string_view label);
    // Moves the parent to the label that the layout line placing this clip gives as `return-to=`: the
    // parent names its own frame, so one class serves parents whose frames differ (a player hands back to
    // an advert in one screen and to the way out in another). Logged and dropped without a parent or key.
    void returnToParent();

    // Changes every time a frame is shown.
    std::uint64_t showingSerial() const;
    // Guards for callbacks: while this clip lives, or while it shows the frame showing it shows now.
    CallbackScope whileAlive() const { return CallbackScope::ofClip(*this); }
    CallbackScope whileShowing() const { return CallbackScope::ofShowing(*this); }

    // Children
    const std::vector<std::shared_ptr<DisplayObject>>& children() const { return m_children; }
    DisplayObject* child(std::string_view name) const;
    // Changes whenever a child comes, goes, moves in the order or is renamed, and differs from every other
    // clip's: what a look-up by name found stays valid while it holds (see NamedControl).
    std::uint64_t childrenSerial() const { return m_childrenSerial; }
    // The layout line that placed a child, or nullptr for a child the logic added.
    const PlacedControl* placementOf(const DisplayObject* child) const;
    // The control of that name on the current frame, or nullptr. A name the layout never places is reported
    // to the debug log with clip, frame and name: the layout and the class disagree.
    template <StageControl T> T* find(std::string_view name) {
        return dynamic_cast<T*>(lookup(name, T::kKind));
    }
    TextField* text(std::string_view name) { return find<TextField>(name); }
    InputField* input(std::string_view name) { return find<InputField>(name); }
    Button* button(std::string_view name) { return find<Button>(name); }
    PictureHolder* picture(std::string_view name) { return find<PictureHolder>(name); }
    Clip* clip(std::string_view name) { return find<Clip>(name); }
    VideoSurface* video(std::string_view name);
    ValueField* value(std::string_view name) { return find<ValueField>(name); }

    // Conveniences over find(), for texts and values alike (textOf reads inputs too): a missing control makes
    // them do nothing (or read empty).
    void setText(std::string_view name, const std::string& value);
    std::string textOf(std::string_view name);
    void onClick(std::string_view name, std::function<void()> handler);

    void addChild(std::shared_ptr<DisplayObject> child, ChildLifetime lifetime = ChildLifetime::Showing);
    // Removing a child that is already gone does nothing.
    void removeChild(const DisplayObject* child);
    void bringToFront(const DisplayObject* child);
    // Mounts another app body: its root clip is made from the body's own classes and layouts, placed at
    // (x, y) of this clip for as long as `lifetime` says, and shows its first frame. The body's clips find
    // the body's services, never those of this clip or its ancestors (AppBody). Gives the root, or nullptr
    // (logged) when the body cannot make it. Each mount is a new root with fresh services.
    Clip* mount(const std::shared_ptr<const AppBody>& body, double x, double y,
                ChildLifetime lifetime = ChildLifetime::Showing);
    // Adds a picture holder at (x, y) of this clip for the current showing and starts loading url into it.
    std::shared_ptr<PictureHolder> placePicture(const std::string& name, double x, double y, double width,
                                                double height, const std::string& url);

    Rect localBounds() const override;

    // Services: the platform, and values a clip provides for its subtree (an app body's shared values, say).
    platform::Platform& platform() const;
    template <class T> void provide(std::shared_ptr<T> service) {
        m_provided[std::type_index(typeid(T))] = std::move(service);
    }
    // The nearest service of type T provided by this clip, an ancestor, or the stage; nullptr if none.
    template <class T> T* provided() const {
        return static_cast<T*>(findProvided(std::type_index(typeid(T))));
    }

    // A handle that does not keep the clip alive. To guard a callback, use whileAlive() or whileShowing().
    template <class Self> std::weak_ptr<Self> weakSelf(Self* self) {
        return std::static_pointer_cast<Self>(self->shared_from_this());
    }
    // Binds a method so that calls run only while the clip exists, and keep it alive for their duration.
    template <class Self, class... Args>
    std::function<void(Args...)> bindWeak(void (Self::*method)(Args...)) {
        std::weak_ptr<Self> weak = weakSelf(static_cast<Self*>(this));
        return [weak, method](Args... args) {
            if (auto self = weak.lock()) {
                ((*self).*method)(std::forward<Args>(args)...);
            }
        };
    }

    void log(std::string_view line) const;

    // Frame entry and leave hooks, for the clip and the components it owns. onFrame registers a set-up that
    // runs each time the frame (by number or label) is shown, in the order registered. onLeave runs f once,
    // when the showing current now ends: the clip moves to another frame or leaves the stage.
    void onFrame(int frame, std::function<void()> setUp);
    void onFrame(std::string label, std::function<void()> setUp);
    void onLeave(std::function<void()> f);

protected:
    // For controls that hold children as a clip does (a video and its control bar).
    explicit Clip(ControlKind kind);
    // Runs when the clip leaves the stage (its parent's frame moved on, or it was removed).
    virtual void leftStage() {}
    // A clip placed by a layout reads what else its line says (toolkit clips: a scroll view's content).
    virtual void configure(const PlacedControl&) {}
    // Runs once the owner's layout has placed this clip on the owner's frame and it is on the stage, before
    // the frame's set-up (a video lays its control bar over itself here).
    virtual void placedOnStage(Clip& /*owner*/) {}

private:
    friend class DisplayObject;
    friend class FrameClock;
    friend class Stage;

    // What quietFramesAhead() gives for a clip whose playing never does anything but count frames.
    static constexpr int kQuietForever = -1;

    void bindLayout(const std::string& className, const ClipLayout* layout);
    void start();
    void enterFrame(int frame);
    void advanceWhilePlaying();
    // How many of the frames the clip plays into next only move its frame number on: no child comes or goes,
    // no set-up or leave hook runs. The frame clock sleeps through them.
    int quietFramesAhead() const;
    bool entersQuietly(int frame) const;
    bool childrenStayAsTheyAre() const;
    // Moves on over frames that quietFramesAhead() counted, as advanceWhilePlaying() would have.
    void passQuietFrames(std::int64_t frames);
    // Brings the frame up to date with the frame clock's sleep, before the timeline is read or changed.
    void catchUp() const;
    // Tells the frame clock that what the coming frames do changed.
    void timelineChanged();
    void syncChildrenWithLayout();
    void childrenChanged();
    Rect measureChildren() const;
    std::shared_ptr<DisplayObject> makeLayoutChild(const PlacedControl& placed);
    void startNewChildren();
    void runSetUps(int frame);
    void runLeaveHooks();
    bool resolve(std::string_view label, int& frame, const char* move);
    bool checkFrame(int frame, const char* move);
    void setPlaying(bool playing);
    DisplayObject* lookup(std::string_view name, ControlKind kind);
    void* findProvided(std::type_index type) const;
    void detachedFromStage() override;
    void attachedToStage() override;

    struct ChildEntry {
        const PlacedControl* placement = nullptr; // null for children the logic added
        ChildLifetime lifetime = ChildLifetime::Clip;
    };

    std::string m_className;
    const ClipLayout* m_layout = nullptr;
    const AppBody* m_body = nullptr;
    int m_frame = 0;
    bool m_playing = false;
    bool m_started = false;
    bool m_enteringFrame = false;
    std::uint64_t m_showingSerial = 0;
    std::vector<std::shared_ptr<DisplayObject>> m_children;
    std::uint64_t m_childrenSerial = 0;
    std::map<const DisplayObject*, ChildEntry> m_childEntries;
    // Anonymous shapes of the layout that went with the frame: nothing can tell one from a new one, so the
    // next showing of their range takes them back instead of building them again (a level meter changes
    // its lit segments many times a second).
    std::map<const PlacedControl*, std::shared_ptr<DisplayObject>> m_restingShapes;
    std::map<int, std::vector<std::function<void()>>> m_frameSetUps;
    std::map<std::string, std::vector<std::function<void()>>> m_labelSetUps;
    std::vector<std::function<void()>> m_leaveHooks;
    std::map<std::type_index, std::shared_ptr<void>> m_provided;
};

} // namespace stage
