/*
 * Passes the knob's volume to the sound and the sound's peaks to the meters, and names the clips
 * both need.
 */
#include "music/MetersAndVolume.h"

namespace music {

std::vector<stage::ControlRequirement> MetersAndVolume::requiredControls(stage::FrameRange frames) {
    using stage::ControlKind;
    std::vector<stage::ControlRequirement> needs = {{"volumeSlider", ControlKind::Clip, frames}};
    for (const char* meter :
         {"eqBarLeft1", "eqBarLeft2", "eqBarLeft3", "eqBarRight1", "eqBarRight2", "eqBarRight3"}) {
        needs.push_back({meter, ControlKind::Clip, frames});
    }
    return needs;
}

void MetersAndVolume::refresh(platform::Sound* sound) {
    m_meters.show(m_owner, sound ? sound->peakLeft() : 0, sound ? sound->peakRight() : 0);
    const double volume = m_volume.volume();
    // The meters are shown before this check, so without a sound they still fall back to peaks of
    // 0.
    if (sound) {
        sound->setVolume(volume);
    }
}

} // namespace music
