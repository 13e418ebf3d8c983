#pragma once

#include "platform/stage/Geometry.h"

namespace stage {

// What needs drawing again since the platform last took it: everything, or one rectangle round every area
// that changed.
class DamageArea {
public:
    void addEverything() { m_everything = true; }
    // Grown by a little: strokes and antialiasing reach beyond an object's area.
    void add(const Rect& area);
    // The area changed, and whether that is the whole stage; both start afresh.
    Rect take(bool& everything);

private:
    Rect m_area;
    bool m_everything = false;
};

} // namespace stage
