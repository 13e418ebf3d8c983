#pragma once

#include "music/LevelMeters.h"
#include "music/VolumeSlider.h"
#include "platform/Sound.h"
#include "platform/stage/ClipRegistry.h"

#include <string>
#include <utility>
#include <vector>

namespace stage {
class Clip;
} // namespace stage

namespace music {

// The volume knob and the six level meters of the album track player and the radio: the knob's volume goes
// to the sound and the meters show its peaks, on every refresh of the player.
class MetersAndVolume {
public:
    // With a store key, the knob is kept between launches (see VolumeSlider).
    explicit MetersAndVolume(stage::Clip& owner, std::string volumeStoreKey = {})
        : m_owner(owner), m_volume(owner, std::move(volumeStoreKey)) {}
    // `volumeSlider` and the meters, on the owner's frames that show the player.
    static std::vector<stage::ControlRequirement> requiredControls(stage::FrameRange frames);

    // When the player's controls show.
    void setUp() { m_volume.setUp(); }
    // The meters at the sound's peaks (at rest without a sound), and the knob's volume on the sound.
    void refresh(platform::Sound* sound);
    VolumeSlider& volume() { return m_volume; }

private:
    stage::Clip& m_owner;
    VolumeSlider m_volume;
    LevelMeters m_meters;
};

} // namespace music
