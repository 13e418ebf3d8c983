#pragma once

#include "platform/stage/Geometry.h"

#include <optional>
#include <string>

namespace stage {

// How a reader announces a control that is not simply its kind (a clip that is a slider, a list of row
// clips, a text that counts down).
enum class StopRole { Button, Slider, List, Strip, ScrolledText, Progress };

// What a component gives the object it drives so that the keyboard and screen readers reach that object as
// one control: whether it takes the focus now, how it answers keys while it has it, and what a reader says
// of it. Kinds that answer keys of their own (lists, scrolling texts, scroll views) own one too, so the
// stage asks every focusable object the same way.
class FocusStop {
public:
    virtual ~FocusStop() = default;
    virtual StopRole role() const = 0;
    // What a reader calls the control; empty when the stop leaves that to what the object shows.
    virtual std::string label() const { return {}; }
    virtual bool takesFocus() const { return true; }
    // A key while the object has the focus; false lets the key go on to the key handlers.
    virtual bool keyPressed(int key) = 0;
    // Whether the control is a single stop of the focus walk even though it holds controls (a list's rows).
    virtual bool coversWhatItHolds() const { return false; }
    // Whether Space on its screen presses it wherever the focus is, unless a field has it (play/pause).
    virtual bool answersSpace() const { return false; }
    // What a tap on the control does, for Space and for a reader's press action; false when it has none.
    virtual bool press() { return false; }
    // Where the focus ring goes, in stage units, when not around the whole object (a list's chosen row).
    virtual std::optional<Rect> ringArea() const { return std::nullopt; }
};

} // namespace stage
