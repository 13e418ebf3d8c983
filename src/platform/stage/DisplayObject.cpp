/*
 * Keeps an object's geometry, its links to parent and stage, and the reporting of its changes.
 * Setters end in changed(), which drops the bounds cached up the parent chain and then marks the
 * object's global area on the stage; off the stage, only the bounds are dropped. attach() sets the
 * links before it reports, while detach() reports before it cuts them.
 */
#include "platform/stage/DisplayObject.h"

#include "platform/stage/Clip.h"
#include "platform/stage/Stage.h"

#include <vector>

namespace stage {

void DisplayObject::setName(std::string name) {
    m_name = std::move(name);
    if (m_parent) {
        m_parent->childrenChanged(); // a look-up by name may now find another child
    }
}

DisplayObject::DisplayObject(ControlKind kind) : m_kind(kind) {}

DisplayObject::~DisplayObject() = default;

void DisplayObject::setPosition(double x, double y) {
    if (x == m_x && y == m_y) {
        return;
    }
    // Where it was needs drawing again as much as where it goes.
    changed();
    m_x = x;
    m_y = y;
    changed();
}

void DisplayObject::setSize(double width, double height) {
    if (width == m_width && height == m_height) {
        return;
    }
    changed();
    m_width = width;
    m_height = height;
    changed();
}

void DisplayObject::setVisible(bool visible) {
    if (visible == m_visible) {
        return;
    }
    m_visible = visible;
    if (visible && m_stage) {
        // Counted for any kind of object, since showing a clip can reveal inputs inside it.
        ++m_stage->m_inputsRevealSerial;
    }
    changed();
}

void DisplayObject::setArt(const Art& art) {
    m_art = art;
    changed();
}

void DisplayObject::setStyleName(std::string style) {
    m_style = std::move(style);
    changed();
}

bool DisplayObject::isShown() const {
    for (const DisplayObject* o = this; o; o = o->m_parent) {
        if (!o->m_visible || !o->m_onStage) {
            return false;
        }
    }
    return true;
}

Point DisplayObject::globalPosition() const {
    Point p;
    for (const DisplayObject* o = this; o; o = o->m_parent) {
        // Positions simply add up, with no scale or rotation: a child at (5, 5) in a clip at (10,
        // 20) is at (15, 25).
        p.x += o->m_x;
        p.y += o->m_y;
    }
    return p;
}

Rect DisplayObject::globalBounds() const {
    Rect local = localBounds();
    Point origin = globalPosition();
    return {origin.x + local.x, origin.y + local.y, local.width, local.height};
}

Point DisplayObject::toLocal(Point global) const {
    Point origin = globalPosition();
    return {global.x - origin.x, global.y - origin.y};
}

std::string DisplayObject::path() const {
    std::vector<const DisplayObject*> chain;
    for (const DisplayObject* o = this; o; o = o->m_parent) {
        chain.push_back(o);
    }
    std::string out;
    // The chain was gathered from the object outwards, so it is read backwards. An outermost clip
    // without a name adds no slash, but a nameless one further in leaves two in a row.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) {
            out += '/';
        }
        out += (*it)->m_name;
    }
    return out;
}

void DisplayObject::setMask(const std::shared_ptr<DisplayObject>& mask) {
    if (auto old = m_mask.lock()) {
        // Cleared before the new flag is set, so passing the same mask again leaves it marked as a
        // mask.
        old->m_isMask = false;
        old->forgetBoundsUpward(); // a mask counts for nothing in its parent's bounds
    }
    m_mask = mask;
    if (mask) {
        mask->m_isMask = true;
        mask->forgetBoundsUpward();
    }
    changed();
}

void DisplayObject::forgetBoundsUpward() {
    // An ancestor that holds no bounds holds none above it either: whoever measured it measured this chain.
    m_boundsCached = false;
    for (DisplayObject* o = m_parent; o && o->m_boundsCached; o = o->m_parent) {
        o->m_boundsCached = false;
    }
}

void DisplayObject::startDrag(Rect bounds) {
    if (m_stage && m_onStage) {
        m_stage->beginDrag(this, bounds);
    }
}

void DisplayObject::stopDrag() {
    if (m_stage) {
        m_stage->endDrag(this);
    }
}

void DisplayObject::changed() {
    // Bounds are forgotten first, so that globalBounds() below measures afresh instead of using
    // what was cached before the change.
    forgetBoundsUpward();
    if (m_stage && m_onStage) {
        m_stage->markChanged(globalBounds());
    }
}

void DisplayObject::redrawn() {
    if (m_stage && m_onStage) {
        m_stage->markRedrawn(globalBounds());
    }
}

void DisplayObject::attach(Clip* parent, Stage* stage) {
    m_parent = parent;
    m_stage = stage;
    // An object without a parent counts as on the stage at once; a child takes over its parent's
    // state.
    m_onStage = parent ? parent->isOnStage() : true;
    if (m_stage && kind() == ControlKind::Input) {
        ++m_stage->m_inputsRevealSerial;
    }
    if (m_stage && kind() == ControlKind::Video) {
        // The object must already be owned by a shared_ptr, or the weak pointer handed over is
        // empty.
        m_stage->noteVideoSurface(weak_from_this());
    }
    // The hook can rely on the parent, stage and on-stage state set above; changed() then marks
    // the area as the hook left it.
    attachedToStage();
    changed();
}

void DisplayObject::detach() {
    // Must come first: the global area needs the parent's position, and once the on-stage flag is
    // cleared nothing would be marked.
    changed();
    markOffStage();
    m_parent = nullptr;
}

void DisplayObject::markOffStage() {
    // A repeated call does nothing, so the stage is told and the hook runs once per departure.
    if (!m_onStage) {
        return;
    }
    if (m_stage) {
        m_stage->objectLeft(this);
    }
    m_onStage = false;
    // The flag is already cleared here, so a changed() from the hook marks nothing on the stage.
    detachedFromStage();
}

} // namespace stage
