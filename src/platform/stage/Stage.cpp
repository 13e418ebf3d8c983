#include "platform/stage/Stage.h"

#include "platform/stage/ControlKinds.h"
#include "platform/stage/Controls.h"
#include "platform/stage/LayoutCheck.h"
#include "platform/stage/ScrollView.h"

#include <algorithm>
#include <utility>

namespace stage {

FrameTick::FrameTick(FrameTick&& other) noexcept : m_stage(other.m_stage), m_id(other.m_id) {
    other.m_stage = nullptr;
    other.m_id = 0;
}

FrameTick& FrameTick::operator=(FrameTick&& other) noexcept {
    if (this != &other) {
        reset();
        m_stage = other.m_stage;
        m_id = other.m_id;
        other.m_stage = nullptr;
        other.m_id = 0;
    }
    return *this;
}

FrameTick::~FrameTick() {
    reset();
}

void FrameTick::reset() {
    if (m_stage && m_id) {
        m_stage->unsubscribeFrameTick(m_id);
    }
    m_stage = nullptr;
    m_id = 0;
}

Stage::Stage(platform::Platform& platform, const LayoutLibrary& layouts, const ClipRegistry& registry,
             StageOptions options)
    : m_platform(platform), m_layouts(layouts), m_registry(registry), m_options(options) {
    if (m_options.frameRate < 1) {
        m_options.frameRate = 1;
    }
}

Stage::~Stage() {
    m_closing = true;
    if (m_frameTimer) {
        m_platform.clock.stopTimer(m_frameTimer);
        m_frameTimer = 0;
    }
    m_onChanged = nullptr;
    if (m_root) {
        m_root->detach();
        m_root.reset();
    }
    // Their clips end their frame ticks as they go, which needs the ticks still there.
    m_loadedRoots.clear();
    m_frameTicks.clear();
}

std::shared_ptr<Clip> Stage::createClip(const std::string& className, const AppBody* body) {
    const ClipLayout* layout = layoutsOf(body).find(className);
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

void* Stage::findProvided(std::type_index type) const {
    auto it = m_provided.find(type);
    return it == m_provided.end() ? nullptr : it->second.get();
}

DisplayObject* Stage::hitTestIn(DisplayObject* object, Point point) const {
    if (!object->visible() || object->isMask()) {
        return nullptr;
    }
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
        return child->isPointerTarget() ? child : object;
    }
    return tappedOnItsArea(*object) && object->globalBounds().contains(point) ? object : nullptr;
}

DisplayObject* Stage::hitTest(Point point) const {
    if (DisplayObject* owner = modalOwner()) {
        return hitTestIn(owner, point);
    }
    return m_root ? hitTestIn(m_root.get(), point) : nullptr;
}

void Stage::openModal(DisplayObject& owner, std::function<void()> onDismiss) {
    for (auto& layer : m_modals) {
        if (layer.owner.lock().get() == &owner) {
            layer.onDismiss = std::move(onDismiss);
            return;
        }
    }
    m_modals.push_back({owner.weak_from_this(), std::move(onDismiss)});
    // A fan on the keyboard goes on inside the layer (the control that opened it may be gone by now); a fan
    // who taps sees no ring appear.
    if (m_focused.lock()) {
        moveFocus(true);
    }
    markChanged();
}

void Stage::closeModal(const DisplayObject& owner) {
    const auto before = m_modals.size();
    std::erase_if(m_modals, [&owner](const ModalLayer& layer) {
        auto locked = layer.owner.lock();
        return !locked || locked.get() == &owner;
    });
    if (m_modals.size() != before) {
        markChanged();
    }
}

DisplayObject* Stage::modalOwner() const {
    for (auto it = m_modals.rbegin(); it != m_modals.rend(); ++it) {
        auto owner = it->owner.lock();
        if (owner && owner->isShown()) {
            return owner.get();
        }
    }
    return nullptr;
}

bool Stage::dismissModal() {
    DisplayObject* owner = modalOwner();
    if (!owner) {
        return false;
    }
    for (auto it = m_modals.rbegin(); it != m_modals.rend(); ++it) {
        if (it->owner.lock().get() == owner) {
            auto keep = owner->shared_from_this();
            auto onDismiss = it->onDismiss;
            if (onDismiss) {
                onDismiss();
            }
            break;
        }
    }
    return true;
}

bool Stage::reachable(const DisplayObject* object) const {
    if (!object || !object->isShown()) {
        return false;
    }
    for (const DisplayObject* o = hitTest(object->globalBounds().centre()); o; o = o->parent()) {
        if (o == object) {
            return true;
        }
    }
    return false;
}

void Stage::collectFocusable(DisplayObject* object, std::vector<DisplayObject*>& out) const {
    if (!object->visible()) {
        return;
    }
    if (takesFocus(*object) && reachable(object)) {
        out.push_back(object);
    }
    for (const auto& child : childrenOf(*object)) {
        collectFocusable(child.get(), out);
    }
}

DisplayObject* Stage::focused() const {
    auto object = m_focused.lock();
    return object && object->isShown() ? object.get() : nullptr;
}

void Stage::setFocus(DisplayObject* object) {
    if (object == m_focused.lock().get()) {
        return;
    }
    m_focused = object ? object->weak_from_this() : std::weak_ptr<DisplayObject>();
    markChanged();
}

void Stage::moveFocus(bool forward) {
    DisplayObject* scope = modalOwner();
    if (!scope) {
        scope = m_root.get();
    }
    if (!scope) {
        return;
    }
    std::vector<DisplayObject*> candidates;
    collectFocusable(scope, candidates);
    if (candidates.empty()) {
        setFocus(nullptr);
        return;
    }
    const auto at = std::find(candidates.begin(), candidates.end(), focused());
    const auto count = static_cast<std::ptrdiff_t>(candidates.size());
    std::ptrdiff_t index = 0;
    if (at == candidates.end()) {
        index = forward ? 0 : count - 1;
    } else {
        index = ((at - candidates.begin()) + (forward ? 1 : count - 1)) % count;
    }
    setFocus(candidates[static_cast<std::size_t>(index)]);
}

DisplayObject* Stage::findBackControl(DisplayObject* object) const {
    if (!object->visible()) {
        return nullptr;
    }
    // Children are drawn over their clip, and later children over earlier ones: the last screen found is the
    // one on top.
    const HeldObjects children = childrenOf(*object);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (DisplayObject* found = findBackControl(it->get())) {
            return found;
        }
    }
    const auto* clip = dynamic_cast<const Clip*>(object);
    if (!clip || !clip->layout()) {
        return nullptr;
    }
    for (const std::string& name : clip->layout()->backControls) {
        DisplayObject* control = clip->child(name);
        if (control && reachable(control)) {
            return control;
        }
    }
    return nullptr;
}

bool Stage::pressBack() {
    DisplayObject* scope = modalOwner();
    if (!scope) {
        scope = m_root.get();
    }
    DisplayObject* back = scope ? findBackControl(scope) : nullptr;
    if (!back) {
        return false;
    }
    tapAt(back->globalBounds().centre());
    return true;
}

void Stage::tapAt(Point point) {
    pointerDown(point);
    pointerUp(point);
}

std::vector<std::shared_ptr<DisplayObject>> Stage::bubblePath(DisplayObject* target) const {
    std::vector<std::shared_ptr<DisplayObject>> path;
    for (DisplayObject* o = target; o; o = o->parent()) {
        path.push_back(o->shared_from_this());
    }
    return path;
}

void Stage::pointerDown(Point point) {
    m_lastPointer = point;
    m_gesture = Gesture{};
    m_gesture.pressedAt = point;
    DisplayObject* target = hitTest(point);
    m_pressedOutsideModal = !target && modalOwner();
    if (!target) {
        return;
    }
    m_pressed = target->shared_from_this();
    auto path = bubblePath(target);
    for (auto& object : path) {
        if (object->claimsDrags()) {
            m_gesture.owner = object;
            break;
        }
    }
    target->pointerDownInside(target->toLocal(point));
    for (auto& object : path) {
        object->pressWithin(point);
    }
    for (auto& object : path) {
        if (object->m_onPointerDown) {
            auto handler = object->m_onPointerDown;
            handler(point);
        }
    }
}

void Stage::becomeDrag(const std::shared_ptr<DisplayObject>& pressed, Point point) {
    m_gesture.dragging = true;
    auto owner = m_gesture.owner.lock();
    m_gesture.keptByTarget = owner == pressed || m_dragged.lock() == pressed;
    if (!m_gesture.keptByTarget) {
        pressed->pointerCancelled();
        if (pressed->m_onCancel) {
            auto handler = pressed->m_onCancel;
            handler();
        }
    }
    if (owner && owner->isOnStage()) {
        owner->dragBegan(m_gesture.pressedAt, point);
    }
}

void Stage::pointerMove(Point point) {
    m_lastPointer = point;
    if (auto dragged = m_dragged.lock()) {
        Point origin = dragged->parent() ? dragged->parent()->globalPosition() : Point{};
        double x = point.x - m_dragOffset.x - origin.x;
        double y = point.y - m_dragOffset.y - origin.y;
        x = std::clamp(x, m_dragBounds.x, m_dragBounds.x + std::max(0.0, m_dragBounds.width));
        y = std::clamp(y, m_dragBounds.y, m_dragBounds.y + std::max(0.0, m_dragBounds.height));
        dragged->setPosition(x, y);
    }
    auto pressed = m_pressed.lock();
    if (!pressed) {
        return;
    }
    const double dx = point.x - m_gesture.pressedAt.x;
    const double dy = point.y - m_gesture.pressedAt.y;
    const bool justBecameDrag = !m_gesture.dragging && dx * dx + dy * dy > kDragThreshold * kDragThreshold;
    if (justBecameDrag) {
        becomeDrag(pressed, point);
    }
    if (!m_gesture.dragging || m_gesture.keptByTarget) {
        pressed->pointerMovedWhilePressed(pressed->toLocal(point));
    }
    if (auto owner = m_gesture.owner.lock();
        owner && m_gesture.dragging && !justBecameDrag && owner->isOnStage()) {
        owner->dragMoved(point);
    }
    for (auto& object : bubblePath(pressed.get())) {
        if (object->m_onPointerMove) {
            auto handler = object->m_onPointerMove;
            handler(point);
        }
    }
}

void Stage::pointerUp(Point point) {
    m_lastPointer = point;
    m_dragged.reset();
    auto pressed = m_pressed.lock();
    m_pressed.reset();
    const Gesture gesture = std::exchange(m_gesture, Gesture{});
    if (m_pressedOutsideModal) {
        // A tap outside an open drawer or picker closes it, and reaches nothing behind.
        m_pressedOutsideModal = false;
        dismissModal();
        return;
    }
    if (!pressed) {
        return;
    }
    // The path is fixed before any handler runs: a handler that moves the screen on does not stop the tap
    // from reaching the clips that held the target.
    auto path = bubblePath(pressed.get());
    if (gesture.dragging) {
        // A target that kept its press hears the release, but as one outside it: a drag is never a click.
        if (gesture.keptByTarget) {
            pressed->pointerUpAfterPress(pressed->toLocal(point), false);
        }
        if (auto owner = gesture.owner.lock(); owner && owner->isOnStage()) {
            owner->dragEnded(point);
        }
        for (auto& object : path) {
            if (object->m_onPointerUp) {
                auto handler = object->m_onPointerUp;
                handler(point);
            }
        }
        return;
    }
    bool inside = false;
    for (DisplayObject* o = hitTest(point); o; o = o->parent()) {
        if (o == pressed.get()) {
            inside = true;
            break;
        }
    }
    pressed->pointerUpAfterPress(pressed->toLocal(point), inside);
    for (auto& object : path) {
        if (object->m_onPointerUp) {
            auto handler = object->m_onPointerUp;
            handler(point);
        }
    }
    if (!inside) {
        return;
    }
    if (auto* button = dynamic_cast<Button*>(pressed.get()); button && !button->enabled()) {
        return;
    }
    for (auto& object : path) {
        if (object->m_onClick) {
            auto handler = object->m_onClick;
            handler();
        }
    }
}

bool Stage::wheel(Point point, double delta) {
    DisplayObject* target = hitTest(point);
    if (!target || delta == 0) {
        return false;
    }
    for (auto& object : bubblePath(target)) {
        if (object->wheelScrolled(delta)) {
            return true;
        }
    }
    return false;
}

namespace {

Rect intersection(const Rect& a, const Rect& b) {
    const double left = std::max(a.x, b.x);
    const double top = std::max(a.y, b.y);
    const double right = std::min(a.x + a.width, b.x + b.width);
    const double bottom = std::min(a.y + a.height, b.y + b.height);
    return {left, top, std::max(0.0, right - left), std::max(0.0, bottom - top)};
}

} // namespace

void Stage::collectAreasDrawn(const DisplayObject& object, const DisplayObject& below, Rect clip,
                              bool& passed, std::vector<Rect>& out) const {
    if (!object.visible() || object.isMask()) {
        return;
    }
    if (&object == &below) {
        passed = true;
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

std::vector<Rect> Stage::areasDrawnOver(const DisplayObject& object) const {
    std::vector<Rect> out;
    bool passed = false;
    if (m_root) {
        const Rect everything{-1e9, -1e9, 2e9, 2e9};
        collectAreasDrawn(*m_root, object, everything, passed, out);
    }
    return out;
}

void Stage::collectKeyHandlers(DisplayObject* object,
                               std::vector<std::shared_ptr<DisplayObject>>& out) const {
    if (!object->visible()) {
        return;
    }
    if (object->m_onKey) {
        out.push_back(object->shared_from_this());
    }
    for (const auto& child : childrenOf(*object)) {
        collectKeyHandlers(child.get(), out);
    }
}

void Stage::keyDown(int characterCode) {
    if (!m_root) {
        return;
    }
    switch (characterCode) {
    case kTabKey:
        moveFocus(true);
        return;
    case kEscapeKey:
        if (dismissModal() || pressBack()) {
            return;
        }
        break;
    case kEnterKey:
    case kSpaceKey:
        if (DisplayObject* control = focused(); control && control->kind() != ControlKind::Input) {
            if (reachable(control)) {
                tapAt(control->globalBounds().centre());
            }
            return;
        }
        break;
    default:
        break;
    }
    std::vector<std::shared_ptr<DisplayObject>> listeners;
    collectKeyHandlers(m_root.get(), listeners);
    for (auto& listener : listeners) {
        if (listener->isOnStage() && listener->m_onKey) {
            auto handler = listener->m_onKey;
            handler(characterCode);
        }
    }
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
    const std::uint64_t id = m_nextFrameTickId++;
    m_frameTicks[id] = Subscription{std::move(tick), monotonicMs()};
    updateFrameTimer();
    return FrameTick(this, id);
}

void Stage::unsubscribeFrameTick(std::uint64_t id) {
    m_frameTicks.erase(id);
    updateFrameTimer();
}

void Stage::clipPlaying(Clip* clip, bool playing) {
    auto same = [clip](const std::weak_ptr<DisplayObject>& weak) {
        auto locked = weak.lock();
        return !locked || locked.get() == clip;
    };
    m_playing.erase(std::remove_if(m_playing.begin(), m_playing.end(), same), m_playing.end());
    if (playing) {
        m_playing.push_back(clip->weak_from_this());
    }
    updateFrameTimer();
}

void Stage::updateFrameTimer() {
    const bool needed = !m_closing && (!m_playing.empty() || !m_frameTicks.empty());
    if (needed && !m_frameTimer) {
        m_frameOriginMs = monotonicMs();
        m_framesSinceOrigin = 0;
        scheduleNextFrame();
    } else if (!needed && m_frameTimer) {
        m_platform.clock.stopTimer(m_frameTimer);
        m_frameTimer = 0;
    }
}

void Stage::scheduleNextFrame() {
    const std::int64_t now = monotonicMs();
    auto dueAt = [this](std::int64_t frame) { return m_frameOriginMs + frame * 1000 / m_options.frameRate; };
    if (now > dueAt(m_framesSinceOrigin + 1)) {
        // Fell behind (a long handler, a suspended process): count afresh from now.
        m_frameOriginMs = now;
        m_framesSinceOrigin = 0;
    }
    const auto delay = static_cast<int>(std::max<std::int64_t>(0, dueAt(m_framesSinceOrigin + 1) - now));
    m_frameTimer = m_platform.clock.startTimer(delay, false, [this] { onFrameTimer(); });
}

void Stage::onFrameTimer() {
    // The timer that fired is spent; a tick that stops or restarts the frame clock replaces this id.
    const platform::TimerId fired = m_frameTimer;
    ++m_framesSinceOrigin;
    auto playing = m_playing;
    for (auto& weak : playing) {
        if (auto object = weak.lock()) {
            static_cast<Clip*>(object.get())->advanceWhilePlaying();
        }
    }
    std::vector<std::uint64_t> ids;
    for (const auto& entry : m_frameTicks) {
        ids.push_back(entry.first);
    }
    const std::int64_t now = monotonicMs();
    for (auto id : ids) {
        auto it = m_frameTicks.find(id);
        if (it != m_frameTicks.end()) {
            const FrameTime time{now, now - it->second.lastMs};
            it->second.lastMs = now;
            auto tick = it->second.tick;
            tick(time);
        }
    }
    m_playing.erase(
        std::remove_if(m_playing.begin(), m_playing.end(), [](const auto& w) { return w.expired(); }),
        m_playing.end());
    if (m_frameTimer != fired) {
        return;
    }
    m_frameTimer = 0;
    if (!m_playing.empty() || !m_frameTicks.empty()) {
        scheduleNextFrame();
    }
}

void Stage::beginDrag(DisplayObject* object, Rect bounds) {
    m_dragged = object->shared_from_this();
    m_dragBounds = bounds;
    Point origin = object->globalPosition();
    m_dragOffset = {m_lastPointer.x - origin.x, m_lastPointer.y - origin.y};
}

void Stage::endDrag(DisplayObject* object) {
    if (m_dragged.lock().get() == object) {
        m_dragged.reset();
    }
}

void Stage::objectLeft(DisplayObject* object) {
    if (m_pressed.lock().get() == object) {
        m_pressed.reset();
    }
    endDrag(object);
}

void Stage::markChanged() {
    m_everythingChanged = true;
    if (m_onChanged) {
        m_onChanged();
    }
}

void Stage::markChanged(const Rect& area) {
    // Strokes and antialiasing reach a little beyond an object's area.
    constexpr double kMargin = 2;
    const Rect grown{area.x - kMargin, area.y - kMargin, area.width + 2 * kMargin, area.height + 2 * kMargin};
    if (m_changedArea.isEmpty()) {
        m_changedArea = grown;
    } else {
        const double left = std::min(m_changedArea.x, grown.x);
        const double top = std::min(m_changedArea.y, grown.y);
        const double right = std::max(m_changedArea.x + m_changedArea.width, grown.x + grown.width);
        const double bottom = std::max(m_changedArea.y + m_changedArea.height, grown.y + grown.height);
        m_changedArea = {left, top, right - left, bottom - top};
    }
    if (m_onChanged) {
        m_onChanged();
    }
}

Rect Stage::takeChangedArea(bool& everything) {
    everything = m_everythingChanged;
    const Rect area = m_changedArea;
    m_everythingChanged = false;
    m_changedArea = {};
    return area;
}

void Stage::log(std::string_view category, std::string_view line) const {
    m_platform.log.write(category, line);
}

void Stage::reloadFailedPictures() {
    auto failed = std::move(m_failedPictures);
    m_failedPictures.clear();
    for (const auto& weak : failed) {
        if (auto holder = weak.lock(); holder && holder->isOnStage() && holder->hasFailed()) {
            holder->load(std::string(holder->url()));
        }
    }
}

} // namespace stage
