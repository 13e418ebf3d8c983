#pragma once

#include "platform/stage/ClipRegistry.h"

#include <vector>

namespace stage {
class Clip;
} // namespace stage

namespace music {

// The `volumeSlider` of the album track player and the radio: a clip holding `knob`, `rect` (its track) and
// `volumeLightBar`. The knob's distance from the slider's origin, in pixels, is the volume in hundredths;
// where the knob starts sets the volume until it is moved.
class VolumeSlider {
public:
    // How far an arrow key moves the knob: five hundredths of the volume.
    static constexpr double kKeyStep = 5;

    explicit VolumeSlider(stage::Clip& owner) : m_owner(owner) {}
    // What the clip placed as `volumeSlider` must hold.
    static std::vector<stage::ControlRequirement> sliderControls();

    // When the slider shows: the light bar follows the knob; a press on the knob drags it along the track,
    // keeping the offset at which it was grabbed, until the release. The keys move it too (SliderStop).
    void setUp();
    // The volume the knob stands for now (0 to 1), with the light bar brought to the knob.
    double volume();

private:
    stage::Clip* slider();

    stage::Clip& m_owner;
};

} // namespace music
