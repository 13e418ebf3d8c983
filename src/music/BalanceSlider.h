#pragma once

#include "platform/stage/ClipRegistry.h"

#include <string>
#include <vector>

namespace stage {
class Clip;
} // namespace stage

namespace music {

// The `panSlider` of the album song list: a clip holding `knob`, whose x from 0 to 200 is the balance, full
// left at 0, centre at 100, full right at 200.
class BalanceSlider {
public:
    static constexpr double kTravel = 200;
    // How far an arrow key moves the knob: a tenth of the way from the centre to either side.
    static constexpr double kKeyStep = 10;

    explicit BalanceSlider(stage::Clip& owner) : m_owner(owner) {}
    // What the clip placed as `panSlider` must hold.
    static std::vector<stage::ControlRequirement> sliderControls();

    // When the slider shows: a press on the knob puts the knob's reference point under the pointer and drags
    // it along the travel, y fixed at 0; a release over the knob ends the drag.
    void setUp();
    // The pan the knob stands for now: x / 100 - 1.
    double pan();

    static double panAt(double knobX) { return knobX / 100.0 - 1.0; }
    // What a reader says of a pan: "centre", "40% left".
    static std::string spokenBalance(double pan);

private:
    stage::Clip* slider();

    stage::Clip& m_owner;
};

} // namespace music
