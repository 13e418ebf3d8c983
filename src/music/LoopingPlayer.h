#pragma once

#include "music/MetersAndVolume.h"
#include "music/PlayerCore.h"
#include "music/PlayerMediaSource.h"
#include "music/SongEntry.h"
#include "platform/stage/ClipRegistry.h"

#include <functional>
#include <string>
#include <vector>

namespace stage {
class Clip;
} // namespace stage

namespace music {

// The player of the radio and of the album track player, a component of the owner's clip: a PlayerCore that
// goes on to the next row at the end of every song, wrapping, with Next, Previous, the volume knob and the
// level meters. It sets up the owner's "restart" frame through the owner's hook and its own "playing" frame:
// the song starts and the controls listen. The owner's frame 1 opens it and fetches the rows.
class LoopingPlayer {
public:
    static constexpr const char* kPlayingLabel = "playing";

    struct Hooks {
        // The owner's part of the restart frame: the song address, and the report where the owner sends one.
        std::function<void()> restartFrame;
        // A row became the song to play (the user's choice, Next or Previous).
        std::function<void(const SongEntry&)> rowTaken;
    };

    // `volumeStoreKey` names where the volume knob is kept between launches.
    LoopingPlayer(stage::Clip& owner, int pauseLookFrame, Hooks hooks, std::string volumeStoreKey);
    // What the owner shows on `frames` for the player.
    static std::vector<stage::ControlRequirement> requiredControls(stage::FrameRange frames);
    static std::vector<std::string> requiredLabels() { return {PlayerCore::kRestartLabel, kPlayingLabel}; }

    PlayerCore& core() { return m_core; }
    const PlayerCore& core() const { return m_core; }
    // The owner's frame 1: the sound stopped, from the start, and the volume knob live.
    void open();

private:
    void framePlaying();

    stage::Clip& m_owner;
    PlayerCore m_core;
    MetersAndVolume m_parts;
    // What the desktop's media controls drive while the song plays.
    PlayerMediaSource m_media{m_owner, m_core, {.volume = &m_parts.volume(), .nextAndPrevious = true}};
};

} // namespace music
