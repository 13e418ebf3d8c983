/*
 * Turns pointer, wheel and key input into calls on the objects of the stage. A press runs from
 * pointerDown(), which fixes the target and a possible drag owner in m_pressed and m_gesture,
 * through pointerMove(), which may turn it into a drag, to pointerUp(), which decides whether it
 * was a click. Events travel from the target out through its parents. Handlers are copied before
 * they are called, since one may replace or clear itself while it runs.
 */
#include "platform/stage/Stage.h"

#include "platform/stage/ControlKinds.h"

#include <algorithm>
#include <utility>

namespace stage {

void Stage::tapAt(Point point) {
    pointerDown(point);
    pointerUp(point);
}

std::vector<std::shared_ptr<DisplayObject>> Stage::bubblePath(DisplayObject* target) const {
    // Target first, root last. The shared pointers keep the objects alive while handlers take the
    // screen apart.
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
    // Only noted here; the layer is dismissed on the release.
    m_pressedOutsideModal = !target && modalOwner();
    if (!target) {
        return;
    }
    m_pressed = target->shared_from_this();
    auto path = bubblePath(target);
    // The path starts at the target, so a target that claims drags becomes the owner itself.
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
    // The target keeps the press if it owns the drag or was picked up by beginDrag().
    m_gesture.keptByTarget = owner == pressed || m_dragged.lock() == pressed;
    if (!m_gesture.keptByTarget) {
        pressed->pointerCancelled();
        if (pressed->m_onCancel) {
            auto handler = pressed->m_onCancel;
            handler();
        }
    }
    // Asked after the cancel handler, which may have taken the owner off the stage.
    if (owner && owner->isOnStage()) {
        owner->dragBegan(m_gesture.pressedAt, point);
    }
}

void Stage::pointerMove(Point point) {
    m_lastPointer = point;
    if (auto dragged = m_dragged.lock()) {
        // Positions are relative to the parent, so its origin comes off. With the pointer at x
        // 130, a grab offset of 10 and the parent at 100, x is 20; bounds from 0 to 15 then hold
        // it at 15. A negative width or height counts as 0, because std::clamp needs its upper
        // limit not to lie below the lower.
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
    // Compares squares, with 8 * 8 = 64 as the limit: a move of 6 and 5 gives 61 and may still be
    // a click, 6 and 6 gives 72 and is a drag. Once set, dragging stays set even if the pointer
    // comes back.
    const bool justBecameDrag = !m_gesture.dragging && dx * dx + dy * dy > kDragThreshold * kDragThreshold;
    if (justBecameDrag) {
        becomeDrag(pressed, point);
    }
    if (!m_gesture.dragging || m_gesture.keptByTarget) {
        pressed->pointerMovedWhilePressed(pressed->toLocal(point));
    }
    // The move that starts the drag has reached the owner through dragBegan(), so dragMoved()
    // begins with the next one.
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
    // The press is cleared before any handler runs, so a handler that makes a tap of its own
    // starts from a clean state.
    m_dragged.reset();
    auto pressed = m_pressed.lock();
    m_pressed.reset();
    const Gesture gesture = std::exchange(m_gesture, Gesture{});
    if (m_pressedOutsideModal) {
        // A tap outside an open drawer or picker closes it, and reaches nothing behind.
        m_pressedOutsideModal = false;
        m_modals.dismissTop();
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
    // The release counts as inside when it hits the target or something the target holds.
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
    // A disabled button stops the click for the clips around it too, not just for itself.
    if (auto* button = dynamic_cast<Button*>(pressed.get()); button && !button->enabled()) {
        return;
    }
    // Every click handler on the path runs, from the target outwards; none can stop the rest.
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
        // An object that answers false leaves the scroll to the next one outwards.
        if (object->wheelScrolled(delta)) {
            return true;
        }
    }
    return false;
}

void Stage::beginDrag(DisplayObject* object, Rect bounds) {
    m_dragged = object->shared_from_this();
    m_dragBounds = bounds;
    Point origin = object->globalPosition();
    // Remembers where the object was grabbed, so it does not jump to the pointer: with the pointer
    // at x 130 and the object at 120 the offset is 10.
    m_dragOffset = {m_lastPointer.x - origin.x, m_lastPointer.y - origin.y};
}

void Stage::endDrag(DisplayObject* object) {
    if (m_dragged.lock().get() == object) {
        m_dragged.reset();
    }
}

// Forgetting the press means that no click follows when an object leaves the stage under the
// finger.
void Stage::objectLeft(DisplayObject* object) {
    if (m_pressed.lock().get() == object) {
        m_pressed.reset();
    }
    endDrag(object);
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
        // Escape closes the top layer first and tries the way back only without one. If neither
        // answers, it goes on as an ordinary key.
        if (m_modals.dismissTop() || pressBack()) {
            return;
        }
        break;
    default:
        break;
    }
    DisplayObject* control = focused();
    const bool typing = control && control->kind() == ControlKind::Input;
    if (FocusStop* stop = control ? control->focusStop() : nullptr; stop && stop->keyPressed(characterCode)) {
        return;
    }
    // If there is no such stop, or its press() answers false, Space goes on to the focused
    // control.
    if (characterCode == kSpaceKey && !typing) {
        DisplayObject* scope = focusScope();
        if (FocusStop* playPause = scope ? findSpaceStop(scope) : nullptr; playPause && playPause->press()) {
            return;
        }
    }
    switch (characterCode) {
    case kEnterKey:
    case kSpaceKey:
        // While a field has the focus, Enter and Space skip this and go to the key handlers.
        if (control && !typing) {
            // A control with a stop of its own is pressed its way: a tap at a list's centre would choose
            // whatever row lies there.
            if (FocusStop* stop = control->focusStop()) {
                stop->press();
            } else if (reachable(control)) {
                tapAt(control->globalBounds().centre());
            }
            // The key ends here even if the control could not be pressed.
            return;
        }
        break;
    default:
        break;
    }
    std::vector<std::shared_ptr<DisplayObject>> listeners;
    collectKeyHandlers(m_root.get(), listeners);
    for (auto& listener : listeners) {
        // Asked again for each listener, as an earlier handler may have removed a later one or its
        // handler.
        if (listener->isOnStage() && listener->m_onKey) {
            auto handler = listener->m_onKey;
            handler(characterCode);
        }
    }
}

} // namespace stage
