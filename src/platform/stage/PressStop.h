#pragma once

#include "platform/stage/FocusStop.h"

#include <functional>
#include <string>

namespace stage {

class DisplayObject;

// A clip that a tap presses as a button (a player's play/pause toggle): Enter presses it, as a tap at its
// centre does. A play/pause toggle also answers Space anywhere on its screen.
class PressStop : public FocusStop {
public:
    enum class Space { Focused, Anywhere };

    // The label is asked each time (a toggle says what a press will do).
    PressStop(DisplayObject& object, std::function<std::string()> label, Space space = Space::Focused)
        : m_object(object), m_label(std::move(label)), m_space(space) {}

    StopRole role() const override { return StopRole::Button; }
    std::string label() const override { return m_label ? m_label() : std::string(); }
    bool keyPressed(int key) override;
    bool answersSpace() const override { return m_space == Space::Anywhere; }
    bool press() override;

private:
    DisplayObject& m_object;
    std::function<std::string()> m_label;
    Space m_space;
};

} // namespace stage
