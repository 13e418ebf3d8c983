/*
 * Moves the keyboard focus and finds the controls that the back and Space keys press. The searches
 * start from the modal layer's owner if there is one, else from the root, and accept a control
 * only if reachable() says a tap at its centre would arrive. Focus stops and the Space stop are
 * sought in drawing order, the back control from the top down.
 */
#include "platform/stage/Stage.h"

#include "platform/stage/ControlKinds.h"

#include <algorithm>

namespace stage {

bool Stage::reachable(const DisplayObject* object) const {
    if (!object || !object->isShown()) {
        return false;
    }
    // The hit may be something inside the object, so the climb through its parents looks for the
    // object itself.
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
    // The stop itself was added just above; only the search inside it ends here.
    if (const FocusStop* stop = object->focusStop(); stop && stop->coversWhatItHolds()) {
        return;
    }
    for (const auto& child : childrenOf(*object)) {
        collectFocusable(child.get(), out);
    }
}

DisplayObject* Stage::focused() const {
    auto object = m_focused.lock();
    // A hidden object keeps its place in m_focused and counts as focused again once shown.
    return object && object->isShown() ? object.get() : nullptr;
}

void Stage::setFocus(DisplayObject* object) {
    if (object == m_focused.lock().get()) {
        return;
    }
    m_focused = object ? object->weak_from_this() : std::weak_ptr<DisplayObject>();
    markChanged();
}

DisplayObject* Stage::focusScope() const {
    DisplayObject* scope = modalOwner();
    return scope ? scope : m_root.get();
}

void Stage::moveFocus(bool forward) {
    DisplayObject* scope = focusScope();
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
    // Without a current focus in the list, forward starts at the first candidate and backward at
    // the last.
    if (at == candidates.end()) {
        index = forward ? 0 : count - 1;
    } else {
        // Stepping back adds count - 1 so that the remainder is never negative: with three
        // candidates, from index 0 it gives (0 + 2) % 3 = 2, the last.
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
    // Clips inside this one have been asked already, so an inner screen's back control wins. Names
    // are tried in the layout's order.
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

FocusStop* Stage::findSpaceStop(DisplayObject* object) const {
    if (!object->visible()) {
        return nullptr;
    }
    if (FocusStop* stop = object->focusStop(); stop && stop->answersSpace() && reachable(object)) {
        return stop;
    }
    for (const auto& child : childrenOf(*object)) {
        if (FocusStop* found = findSpaceStop(child.get())) {
            return found;
        }
    }
    return nullptr;
}

} // namespace stage
