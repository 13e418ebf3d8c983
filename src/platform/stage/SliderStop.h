#pragma once

#include "platform/stage/FocusStop.h"

#include <algorithm>
#include <functional>
#include <string>

namespace stage {

// A slider a component draws with clips (a knob on a track): Left and Down move it a step down, Right and Up
// a step up, Page Down and Page Up by ten steps, Home and End to its ends. The component reads and sets the
// value through the model, as a drag of its knob would.
class SliderStop : public FocusStop {
public:
    struct Model {
        std::string label;
        double minimum = 0;
        std::function<double()> maximum; // asked each time: a seek bar ends where the song has loaded
        double step = 0.1;
        std::function<double()> value;
        std::function<void(double)> setValue;
        // How a reader says a value ("80%", "1:05"); the number itself when not given.
        std::function<std::string(double)> spoken;
        // The unit of the number a reader's value interface gives, in the model's units: a seek bar that
        // counts milliseconds reads in seconds (1000), as readers say the bare number.
        double readerUnit = 1;
    };

    explicit SliderStop(Model model) : m_model(std::move(model)) {}

    StopRole role() const override { return StopRole::Slider; }
    std::string label() const override { return m_model.label; }
    bool keyPressed(int key) override;

    double value() const;
    void setValue(double value);
    double minimum() const { return m_model.minimum; }
    double maximum() const { return m_model.maximum ? std::max(m_model.minimum, m_model.maximum()) : 1; }
    double step() const { return m_model.step; }
    double readerUnit() const { return m_model.readerUnit > 0 ? m_model.readerUnit : 1; }
    std::string spokenValue() const;
    // How many times the fan moved the slider (its keys, a reader's set): a reader hears of those moves, not
    // of a seek bar that moves by itself as the song plays.
    int movesByTheFan() const { return m_movesByTheFan; }

private:
    Model m_model;
    int m_movesByTheFan = 0;
};

} // namespace stage
