#pragma once

#include "platform/stage/FocusStop.h"

#include <functional>

namespace stage {

class Scrollable;

// Content in a window that scrolls (a comment wall, liner notes) as one stop: Up and Down scroll by a line,
// Page Up and Page Down by a window less a line, Home and End to the ends.
class ScrollStop : public FocusStop {
public:
    static constexpr double kLineStep = 24;

    // Whether it takes the focus is asked each time (a text scrolls only while it is rich text).
    explicit ScrollStop(Scrollable& scrolled, std::function<bool()> takesFocus = {})
        : m_scrolled(scrolled), m_takesFocus(std::move(takesFocus)) {}

    StopRole role() const override { return StopRole::ScrolledText; }
    bool takesFocus() const override { return !m_takesFocus || m_takesFocus(); }
    bool keyPressed(int key) override;
    bool coversWhatItHolds() const override { return true; }

private:
    Scrollable& m_scrolled;
    std::function<bool()> m_takesFocus;
};

} // namespace stage
