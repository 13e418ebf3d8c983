/*
 * Joins a PlayerCore to the volume knob and meters and ties both to two labelled frames of the
 * owner. The end of a song calls goNext(), which leads back through the restart frame to
 * framePlaying(), so the music runs on by itself.
 */
#include "music/LoopingPlayer.h"

#include "platform/stage/Clip.h"

#include <utility>

namespace music {

LoopingPlayer::LoopingPlayer(stage::Clip& owner, int pauseLookFrame, Hooks hooks, std::string volumeStoreKey)
    : m_owner(owner), m_core(owner, pauseLookFrame), m_parts(owner, std::move(volumeStoreKey)) {
    // The same function also goes to the core below, which calls it directly when the clip already
    // stands on this frame; hence the copy here.
    owner.onFrame(PlayerCore::kRestartLabel, hooks.restartFrame);
    owner.onFrame(kPlayingLabel, [this] { framePlaying(); });
    m_core.setHooks({
        .restartFrame = hooks.restartFrame,
        .songEnded = [this] { m_core.goNext(); },
        .rowTaken = std::move(hooks.rowTaken),
        .refresh = [this](platform::Sound* sound) { m_parts.refresh(sound); },
        .tagsRead = {},
    });
}

std::vector<stage::ControlRequirement> LoopingPlayer::requiredControls(stage::FrameRange frames) {
    return stage::joinRequirements(
        {PlayerCore::requiredControls(frames), MetersAndVolume::requiredControls(frames)});
}

void LoopingPlayer::open() {
    m_core.open();
    m_parts.setUp();
}

// The playhead arrives here running, so it is held first.
void LoopingPlayer::framePlaying() {
    m_owner.stop();
    m_core.startSong();
    m_core.listen();
    m_parts.setUp();
    m_core.listenToNextAndPrevious();
    m_media.attachToSession();
}

} // namespace music
