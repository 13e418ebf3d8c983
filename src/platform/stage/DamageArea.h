#pragma once

#include "platform/stage/Geometry.h"

#include <vector>

namespace stage {

// What needs drawing again since the platform last took it: everything, or a few rectangles round the areas
// that changed. Changes far apart (a player's meters and its seek bar) stay apart, so that what lies between
// them is not drawn again; changes that meet are kept as one rectangle round both.
class DamageArea {
public:
    // Past this many apart, the two that make the smallest rectangle together are joined.
    static constexpr std::size_t kMaxAreas = 4;

    void addEverything() { m_everything = true; }
    // Grown by a little: strokes and antialiasing reach beyond an object's area.
    void add(const Rect& area);
    // One rectangle round every area changed, and whether that is the whole stage; both start afresh.
    Rect take(bool& everything);
    // The areas changed, none meeting another, and whether that is the whole stage; both start afresh.
    std::vector<Rect> takeAreas(bool& everything);

private:
    // Adds an area as it is, joined with those it meets.
    void insert(Rect area);
    void joinClosest();

    std::vector<Rect> m_areas;
    bool m_everything = false;
};

} // namespace stage
