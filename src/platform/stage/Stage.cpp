/*
 * Makes clips from class names and layouts, holds the root on show and the roots kept for other
 * bodies, finds what lies at a point or path, and gathers what must be drawn again. setRoot() and
 * createBodyRoot() both go through createClip(), which ties a clip to its stage, body and layout.
 * Hit-testing walks children from last to first, because later ones are drawn on top; collecting
 * what covers an object walks them in drawing order. Changes pile up as areas and m_onChanged
 * tells the platform, which takes them when it draws.
 */
#include "platform/stage/Stage.h"

#include "platform/stage/ControlKinds.h"
#include "platform/stage/Controls.h"
#include "platform/stage/LayoutCheck.h"
#include "platform/stage/ScrollView.h"

#include <algorithm>
#include <utility>

namespace stage {

Stage::Stage(platform::Platform& platform, const LayoutLibrary& layouts, const ClipRegistry& registry,
             StageOptions options)
    : m_platform(platform), m_layouts(layouts), m_registry(registry), m_options(options),
      m_frames(platform.clock, options.frameRate) {
    if (m_options.frameRate < 1) {
        m_options.frameRate = 1;
    }
}

Stage::~Stage() {
    m_frames.close();
    m_frames.setOnFrameDone(nullptr);
    // Cleared before the root detaches, so that a clip marking a change on its way out calls
    // nobody.
    m_onChanged = nullptr;
    if (m_root) {
        m_root->detach();
        m_root.reset();
    }
    // Their clips end their frame ticks as they go, which needs the ticks still there.
    m_loadedRoots.clear();
}

std::shared_ptr<Clip> Stage::createClip(const std::string& className, const AppBody* body) {
    if (!body && m_classGate && !m_classGate(className)) {
        log("stage", "clip class " + className + " refused: its layout disagrees with its code");
        return nullptr;
    }
    const ClipLayout* layout = layoutsOf(body).find(className);
    // Registered code wins, then a toolkit class, then a plain clip if there is at least a layout.
    // A class with code but no layout is still made, and bindLayout() then gets a null layout.
    std::shared_ptr<Clip> clip = body ? body->clips().create(className) : m_registry.create(className);
    if (!clip) {
        clip = createToolkitClip(className);
    }
    if (!clip && layout) {
        clip = std::make_shared<Clip>();
    }
    if (!clip) {
        log("stage", "no clip class or layout named " + className + (body ? " in the " + body->name() : ""));
        return nullptr;
    }
    clip->m_stage = this;
    clip->m_body = body;
    clip->bindLayout(className, layout);
    return clip;
}

std::shared_ptr<Clip> Stage::createBodyRoot(const std::shared_ptr<const AppBody>& body) {
    if (!body) {
        return nullptr;
    }
    // The check runs once for a body that passes. A refused body is not listed, so another attempt
    // checks it again.
    if (std::find(m_bodies.begin(), m_bodies.end(), body) == m_bodies.end()) {
        // As the first body does at launch, a body whose layouts disagree with its code is refused whole.
        const auto problems = checkLayouts(body->layouts(), body->clips());
        for (const auto& problem : problems) {
            log("stage", problem);
        }
        if (!problems.empty()) {
            log("stage", "the " + body->name() + " has layout problems; nothing mounted");
            return nullptr;
        }
        // The stage holds the body before a clip of it is made, and goes on holding it even if the
        // root class proves to be lacking.
        m_bodies.push_back(body);
    }
    std::shared_ptr<Clip> root = createClip(body->rootClass(), body.get());
    if (!root) {
        log("stage", "the " + body->name() + " has no root clip " + body->rootClass() + "; nothing mounted");
        return nullptr;
    }
    body->setUpServices(*root);
    return root;
}

void Stage::keepLoaded(const std::shared_ptr<Clip>& root) {
    // A root of the first body has no body pointer to be filed under, so it is not kept.
    if (!root || !root->body()) {
        return;
    }
    // The earlier root goes only once the map holds the new one: its clips call into the stage as they go.
    std::shared_ptr<Clip> earlier = std::exchange(m_loadedRoots[root->body()], root);
}

Clip* Stage::loadedRoot(const AppBody& body) const {
    auto it = m_loadedRoots.find(&body);
    return it == m_loadedRoots.end() ? nullptr : it->second.get();
}

Clip* Stage::setRoot(const std::string& className) {
    // The old root goes before the new one is made, so when createClip() gives nothing the stage
    // is left without a root.
    if (m_root) {
        m_root->detach();
        m_root.reset();
    }
    m_root = createClip(className);
    if (!m_root) {
        return nullptr;
    }
    m_root->attach(nullptr, this);
    m_root->start();
    return m_root.get();
}

// The pointer has lost its type: the caller must cast it back to the type it asked for. The stage
// keeps ownership.
void* Stage::findProvided(std::type_index type) const {
    auto it = m_provided.find(type);
    return it == m_provided.end() ? nullptr : it->second.get();
}

DisplayObject* Stage::hitTestIn(DisplayObject* object, Point point) const {
    if (!object->visible() || object->isMask()) {
        return nullptr;
    }
    // The bounds of a mask decide here, not its shape. A point outside them rules out everything
    // the object holds.
    if (auto mask = object->mask(); mask && !mask->globalBounds().contains(point)) {
        return nullptr;
    }
    const HeldObjects children = childrenOf(*object);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        DisplayObject* child = it->get();
        if (holdsChildren(*child)) {
            if (DisplayObject* hit = hitTestIn(child, point)) {
                return hit;
            }
            continue;
        }
        if (!child->visible() || child->isMask() || !child->globalBounds().contains(point)) {
            continue;
        }
        if (auto mask = child->mask(); mask && !mask->globalBounds().contains(point)) {
            continue;
        }
        // A childless object that takes no pointer events gives the hit to its holder instead of
        // letting it through: a plain text over a button sends the tap to the clip around both,
        // not to the button.
        return child->isPointerTarget() ? child : object;
    }
    return tappedOnItsArea(*object) && object->globalBounds().contains(point) ? object : nullptr;
}

DisplayObject* Stage::hitTest(Point point) const {
    // With a modal layer open, a point outside its owner gives nullptr even over a visible
    // control; pointerDown() relies on this to notice a tap outside.
    if (DisplayObject* owner = modalOwner()) {
        return hitTestIn(owner, point);
    }
    return m_root ? hitTestIn(m_root.get(), point) : nullptr;
}

void Stage::openModal(DisplayObject& owner, std::function<void()> onDismiss) {
    if (!m_modals.open(owner, std::move(onDismiss))) {
        return;
    }
    // A fan on the keyboard goes on inside the layer (the control that opened it may be gone by now); a fan
    // who taps sees no ring appear.
    if (m_focused.lock()) {
        // Focus left outside the owner is not among the candidates, so this picks the owner's
        // first stop, or clears the focus if it has none.
        moveFocus(true);
    }
    markChanged();
}

void Stage::closeModal(const DisplayObject& owner) {
    if (m_modals.close(owner)) {
        markChanged();
    }
}

namespace {

Rect intersection(const Rect& a, const Rect& b) {
    const double left = std::max(a.x, b.x);
    const double top = std::max(a.y, b.y);
    const double right = std::min(a.x + a.width, b.x + b.width);
    const double bottom = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that lie apart get a size of zero, not a negative one: spans 0 to 10 and 15 to 20
    // give left 15, right 10, width 0.
    return {left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)};
}

} // namespace

// Walks in drawing order. The passed flag is shared by the whole walk and turns true at the object
// below, so with children A, B, C and B below, C counts and A does not. The clip is a copy for
// each call, so a mask cuts its own branch and not the siblings after it.
void Stage::collectAreasDrawn(const DisplayObject& object, const DisplayObject& below, Rect clip,
                              bool& passed, std::vector<Rect>& out) const {
    if (!object.visible() || object.isMask()) {
        return;
    }
    if (&object == &below) {
        passed = true;
        // Returning here leaves out what the object itself holds: its own children do not cover
        // it.
        return;
    }
    if (auto mask = object.mask()) {
        clip = intersection(clip, mask->globalBounds());
    }
    if (clip.isEmpty()) {
        return;
    }
    if (passed && drawsSomething(object)) {
        // What holds children draws its own art over its own area; its children count for themselves.
        const Rect area = intersection(clip, holdsChildren(object)
                                                 ? Rect{object.globalPosition().x, object.globalPosition().y,
                                                        object.width(), object.height()}
                                                 : object.globalBounds());
        if (!area.isEmpty()) {
            out.push_back(area);
        }
    }
    for (const auto& child : childrenOf(object)) {
        collectAreasDrawn(*child, below, clip, passed, out);
    }
}

// The list is empty when the walk never meets the object: it is hidden, a holder of it is hidden
// or masked away, or it is not under the root.
std::vector<Rect> Stage::areasDrawnOver(const DisplayObject& object) const {
    std::vector<Rect> out;
    bool passed = false;
    if (m_root) {
        const Rect everything{-1e9, -1e9, 2e9, 2e9};
        collectAreasDrawn(*m_root, object, everything, passed, out);
    }
    return out;
}

DisplayObject* Stage::findByPath(std::string_view path) const {
    if (!m_root) {
        return nullptr;
    }
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    if (head != m_root->name()) {
        return nullptr;
    }
    // For "AppRoot/MemberScreen/email" the root's name has matched by now, and the loop looks up
    // "MemberScreen" and then "email". A path of one part gives the root itself.
    DisplayObject* current = m_root.get();
    while (slash != std::string_view::npos) {
        path = path.substr(slash + 1);
        slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        auto* clip = dynamic_cast<Clip*>(current);
        if (!clip) {
            return nullptr;
        }
        current = clip->child(part);
        if (!current) {
            return nullptr;
        }
    }
    return current;
}

FrameTick Stage::subscribeFrameTick(std::function<void(const FrameTime&)> tick) {
    return m_frames.subscribe(std::move(tick));
}

void Stage::clipPlaying(Clip* clip, bool playing) {
    m_frames.setPlaying(*clip, playing);
}

void Stage::markChanged() {
    // Recorded before the callback, so a platform that draws at once inside it finds the change.
    m_damage.addEverything();
    if (m_onChanged) {
        m_onChanged();
    }
}

void Stage::markRedrawn(const Rect& area) {
    // A surface marks the same bounds picture after picture; a platform that never takes them apart gets
    // them as changed areas once there are more than a few.
    constexpr std::size_t kMaxRedrawnAreas = 8;
    if (std::find(m_redrawn.begin(), m_redrawn.end(), area) == m_redrawn.end()) {
        // A ninth different area moves the first eight into the changed areas and starts the list
        // again with itself.
        if (m_redrawn.size() == kMaxRedrawnAreas) {
            foldRedrawnAreas();
        }
        m_redrawn.push_back(area);
    }
    // Called even for an area already listed, as there is a new picture to draw all the same.
    if (m_onChanged) {
        m_onChanged();
    }
}

std::vector<Rect> Stage::takeRedrawnAreas() {
    return std::exchange(m_redrawn, {});
}

void Stage::foldRedrawnAreas() {
    for (const Rect& area : m_redrawn) {
        m_damage.add(area);
    }
    m_redrawn.clear();
}

void Stage::markChanged(const Rect& area) {
    m_damage.add(area);
    if (m_onChanged) {
        m_onChanged();
    }
}

void Stage::noteVideoSurface(std::weak_ptr<DisplayObject> surface) {
    // Two weak pointers belong to the same object when neither orders before the other, which
    // needs no lock. Dropping the old entry before adding keeps each surface listed once, and dead
    // ones go along the way.
    std::erase_if(m_videoSurfaces, [&surface](const std::weak_ptr<DisplayObject>& known) {
        return known.expired() || (!known.owner_before(surface) && !surface.owner_before(known));
    });
    m_videoSurfaces.push_back(std::move(surface));
}

bool Stage::showsVideo() const {
    return std::any_of(m_videoSurfaces.begin(), m_videoSurfaces.end(), [this](const auto& weak) {
        auto surface = weak.lock();
        // Surfaces stay listed after they leave, and one may since have joined another stage, so
        // both are asked now.
        return surface && surface->isOnStage() && surface->stage() == this;
    });
}

void Stage::log(std::string_view category, std::string_view line) const {
    m_platform.log.write(category, line);
}

void Stage::reloadFailedPictures() {
    // The list is taken out first, so a holder noted as failed again during load() does not
    // disturb the loop.
    auto failed = std::move(m_failedPictures);
    m_failedPictures.clear();
    for (const auto& weak : failed) {
        if (auto holder = weak.lock(); holder && holder->isOnStage() && holder->hasFailed()) {
            holder->load(std::string(holder->url()));
        }
    }
}

} // namespace stage
