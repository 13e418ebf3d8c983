#pragma once

#include "platform/MediaSource.h"

namespace stage {
class Clip;
} // namespace stage

namespace music {

class PlayerCore;
class VolumeSlider;

// A song player (the radio, the album track player) as the desktop's media controls see it: its selected
// row is the song, its play button, Next, Previous, scrubber and volume knob answer the desktop's requests
// exactly as they answer taps. A component of the player clip, which also owns the core and the knob.
//
// Status: Playing while the core plays (or buffers to play); Paused once paused part-way; Stopped before
// the first song and after a Stop, which pauses and rewinds to the song's start.
class PlayerMediaSource : public platform::MediaSource {
public:
    PlayerMediaSource(stage::Clip& owner, PlayerCore& player, VolumeSlider& volume)
        : m_owner(owner), m_player(player), m_volume(volume) {}

    // Makes this player the one the desktop drives, when the stage has a media session.
    void attachToSession();

    platform::MediaSnapshot mediaSnapshot() const override;
    void mediaPlay() override;
    void mediaPause() override;
    void mediaStop() override;
    void mediaNext() override;
    void mediaPrevious() override;
    void mediaSeekTo(int positionMs) override;
    void mediaSetVolume(double volume) override;

private:
    stage::Clip& m_owner;
    PlayerCore& m_player;
    VolumeSlider& m_volume;
};

} // namespace music
