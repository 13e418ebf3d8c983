#pragma once

#include "platform/stage/ClipRegistry.h"
#include "platform/stage/NamedControl.h"

#include <string>
#include <vector>

namespace stage {
class Clip;
} // namespace stage

namespace music {

// The `volumeSlider` of the album track player and the radio: a clip holding `knob`, `rect` (its track) and
// `volumeLightBar`. The knob's distance from the slider's origin, in pixels, is the volume in hundredths;
// where the knob starts sets the volume until it is moved.
//
// With a store key, where the fan leaves the knob is kept in the plain store (as hundredths) and the knob
// starts there on every later showing and launch; until then it starts where the layout puts it.
class VolumeSlider {
public:
    // How far an arrow key moves the knob: five hundredths of the volume.
    static constexpr double kKeyStep = 5;

    explicit VolumeSlider(stage::Clip& owner, std::string storeKey = {})
        : m_owner(owner), m_storeKey(std::move(storeKey)) {}
    // What the clip placed as `volumeSlider` must hold.
    static std::vector<stage::ControlRequirement> sliderControls();

    // When the slider shows: the knob goes where it was left, the light bar follows the knob; a press on the
    // knob drags it along the track, keeping the offset at which it was grabbed, until the release. The keys
    // move it too (SliderStop).
    void setUp();
    // The volume the knob stands for now (0 to 1), with the light bar brought to the knob.
    double volume();
    // Moves the knob to stand for `volume` (0 to 1, held to the track), as a drag there would.
    void setVolume(double volume);

private:
    stage::Clip* slider();
    void restoreKnob();
    void keepKnob();

    stage::Clip& m_owner;
    std::string m_storeKey;
    // volume() runs on every frame of a playing song.
    stage::NamedControl<stage::Clip> m_slider{"volumeSlider"};
    stage::NamedControl<stage::DisplayObject> m_knob{"knob"};
    stage::NamedControl<stage::DisplayObject> m_lightBar{"volumeLightBar"};
};

} // namespace music
