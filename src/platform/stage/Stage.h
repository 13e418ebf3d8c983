#pragma once

#include "platform/Platform.h"
#include "platform/stage/AppBody.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/Geometry.h"
#include "platform/stage/LayoutLibrary.h"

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

// Ends a per-frame tick when destroyed.
class FrameTick {
public:
    FrameTick() = default;
    FrameTick(Stage* stage, std::uint64_t id) : m_stage(stage), m_id(id) {}
    FrameTick(FrameTick&& other) noexcept;
    FrameTick& operator=(FrameTick&& other) noexcept;
    FrameTick(const FrameTick&) = delete;
    FrameTick& operator=(const FrameTick&) = delete;
    ~FrameTick();
    void reset();

private:
    Stage* m_stage = nullptr;
    std::uint64_t m_id = 0;
};

// The display: one root clip and everything it holds, input in design units, and the frame clock that plays
// clips. The frame timer runs only while some clip plays or some per-frame tick is subscribed, so an idle
// app costs nothing.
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
    // The root of another app body, not yet on the stage, its services set up (AppBody). The stage keeps the
    // body from now until it goes itself. Gives nullptr (logged) when the body lacks its root class, or when
    // its layouts disagree with its classes (each problem logged, as the first body's are at launch).
    std::shared_ptr<Clip> createBodyRoot(const std::shared_ptr<const AppBody>& body);
    // The layouts of a body (the first body's without one).
    const LayoutLibrary& layoutsOf(const AppBody* body) const { return body ? body->layouts() : m_layouts; }
    // Every body mounted so far, each once, in the order of its first mount.
    const std::vector<std::shared_ptr<const AppBody>>& mountedBodies() const { return m_bodies; }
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
    void keyDown(int characterCode);
    // The topmost shown object under the point that takes pointer events, or nullptr.
    DisplayObject* hitTest(Point point) const;
    // An object by its path ("AppRoot/MemberScreen/email"), or nullptr.
    DisplayObject* findByPath(std::string_view path) const;

    // Calls tick on every frame of the frame clock until the returned handle goes.
    [[nodiscard]] FrameTick subscribeFrameTick(std::function<void()> tick);

    // The platform draws when something changed: it registers here and reads the flag.
    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }
    void markChanged();

    void log(std::string_view category, std::string_view line) const;

private:
    friend class Clip;
    friend class DisplayObject;
    friend class FrameTick;

    void clipPlaying(Clip* clip, bool playing);
    void unsubscribeFrameTick(std::uint64_t id);
    void updateFrameTimer();
    void onFrameTimer();
    void beginDrag(DisplayObject* object, Rect bounds);
    void endDrag(DisplayObject* object);
    void objectLeft(DisplayObject* object);
    DisplayObject* hitTestIn(DisplayObject* object, Point point) const;
    std::vector<std::shared_ptr<DisplayObject>> bubblePath(DisplayObject* target) const;
    void collectKeyHandlers(DisplayObject* object, std::vector<std::shared_ptr<DisplayObject>>& out) const;

    platform::Platform& m_platform;
    const LayoutLibrary& m_layouts;
    const ClipRegistry& m_registry;
    StageOptions m_options;
    // Kept for the stage's whole life: the code of their clips may live in a module.
    std::vector<std::shared_ptr<const AppBody>> m_bodies;
    std::shared_ptr<Clip> m_root;
    std::map<std::type_index, std::shared_ptr<void>> m_provided;

    std::vector<std::weak_ptr<DisplayObject>> m_playing;
    std::map<std::uint64_t, std::function<void()>> m_frameTicks;
    std::uint64_t m_nextFrameTickId = 1;
    platform::TimerId m_frameTimer = 0;

    Point m_lastPointer;
    std::weak_ptr<DisplayObject> m_pressed;
    std::weak_ptr<DisplayObject> m_dragged;
    Point m_dragOffset;
    Rect m_dragBounds;
    std::function<void()> m_onChanged;
};

} // namespace stage
