#pragma once

namespace stage {

// Anything that shows a vertical window onto taller content, as a scroll bar sees it. Offsets are in design
// units from the top of the content.
class Scrollable {
public:
    virtual ~Scrollable() = default;
    virtual double scrollOffset() const = 0;
    // 0 when the content fits the window.
    virtual double maxScrollOffset() const = 0;
    // The height of the window onto the content.
    virtual double viewExtent() const = 0;
    // Clamped to 0..maxScrollOffset().
    virtual void scrollTo(double offset) = 0;
};

} // namespace stage
