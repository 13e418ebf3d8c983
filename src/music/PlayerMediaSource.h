#pragma once

#include "platform/MediaSource.h"

namespace stage {
class Clip;
} // namespace stage

namespace music {

class PlayerCore;
class VolumeSlider;

// A song player (the radio, the album track player, the album song list) as the desktop's media controls see
// it: its selected row is the song, its play button, Next, Previous, scrubber and volume knob answer the
// desktop's requests exactly as they answer taps. A component of the player clip, which also owns the core
// and the knob. A player without Next and Previous buttons offers neither; one without a volume knob shows
// its sound's volume and leaves it as it is.
//
// Status: Playing while the core plays (or buffers to play); Paused once paused part-way; Stopped with no
// song chosen, before the first song and after a Stop, which pauses and rewinds to the song's start.
class PlayerMediaSource : public platform::MediaSource {
public:
    struct Controls {
        // The player's knob, or nullptr.
        VolumeSlider* volume = nullptr;
        bool nextAndPrevious = true;
    };

    PlayerMediaSource(stage::Clip& owner, PlayerCore& player, Controls controls)
        : m_owner(owner), m_player(player), m_controls(controls) {}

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
    Controls m_controls;
};

} // namespace music
