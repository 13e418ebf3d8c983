/*
 * Translates between the desktop's media controls and the player core, holding no playback state
 * of its own. Each snapshot is worked out afresh from the core, the volume knob and the shared
 * values, while requests are passed on to the core's own play/pause, step and seek methods. The
 * status and the stop request both hang on the core's pause position, which tells a paused song
 * from a stopped one.
 */
#include "music/PlayerMediaSource.h"

#include "identity/SharedValues.h"
#include "music/PlayerCore.h"
#include "music/VolumeSlider.h"
#include "platform/MediaSession.h"
#include "platform/stage/Clip.h"

namespace music {
namespace {

bool fullyArrived(const platform::Sound& sound) {
    // Without the size check, a sound with nothing received and no known size would compare 0 with
    // 0 and count as complete.
    return sound.bytesTotal() > 0 && sound.bytesLoaded() == sound.bytesTotal();
}

platform::MediaStatus statusOf(const PlayerCore& player) {
    if (!player.selectedRow() || !player.sound()) {
        return platform::MediaStatus::Stopped;
    }
    if (player.isPlaying()) {
        return platform::MediaStatus::Playing;
    }
    return player.pausePositionMs() > 0 ? platform::MediaStatus::Paused : platform::MediaStatus::Stopped;
}

} // namespace

void PlayerMediaSource::attachToSession() {
    if (auto* session = m_owner.provided<platform::MediaSession>()) {
        // The clip owns this component; the session holds it only as long as the clip lives.
        session->attach(std::shared_ptr<platform::MediaSource>(m_owner.shared_from_this(), this));
    }
}

platform::MediaSnapshot PlayerMediaSource::mediaSnapshot() const {
    platform::MediaSnapshot snapshot;
    snapshot.active = m_owner.isOnStage();
    snapshot.status = statusOf(m_player);
    const SongEntry* row = m_player.selectedRow();
    // A sound counts only together with a selected row, which is why the block below can read the
    // row after testing the sound alone.
    const platform::Sound* sound = row ? m_player.sound() : nullptr;
    const bool steps = m_controls.nextAndPrevious && m_player.rowCount() > 0;
    snapshot.canPlay = sound != nullptr;
    snapshot.canPause = sound != nullptr;
    snapshot.canGoNext = steps;
    snapshot.canGoPrevious = steps;
    // The scrubber moves a song only while it plays.
    snapshot.canSeek = sound != nullptr && m_player.isPlaying();
    if (sound) {
        snapshot.songKey = m_player.songAddress();
        snapshot.title = row->songString;
        snapshot.artist = row->Artist;
        snapshot.album = row->Album;
        if (const auto* values = m_owner.provided<identity::SharedValues>()) {
            snapshot.artUrl = values->get(identity::keys::CoverShown);
        }
    }
    // loadedMs() covers just the audio received so far, so it is the song's length only once the
    // whole file is in.
    if (sound && fullyArrived(*sound)) {
        snapshot.lengthMs = sound->loadedMs();
    }
    snapshot.positionMs = m_player.isPlaying() && sound ? sound->positionMs() : m_player.pausePositionMs();
    snapshot.volume = m_controls.volume ? m_controls.volume->volume() : (sound ? sound->volume() : 1);
    return snapshot;
}

void PlayerMediaSource::mediaPlay() {
    // togglePlay() flips the state, so a play request during playback has to be dropped or it
    // would pause the song.
    if (!m_player.isPlaying() && m_player.selectedRow()) {
        m_player.togglePlay();
    }
}

void PlayerMediaSource::mediaPause() {
    if (m_player.isPlaying()) {
        m_player.togglePlay();
    }
}

void PlayerMediaSource::mediaStop() {
    mediaPause();
    // Zeroed after the pause, so that zero is what remains: statusOf() then gives Stopped instead
    // of Paused.
    m_player.setPausePositionMs(0);
}

void PlayerMediaSource::mediaNext() {
    if (m_controls.nextAndPrevious) {
        m_player.goNext();
    }
}

void PlayerMediaSource::mediaPrevious() {
    if (m_controls.nextAndPrevious) {
        m_player.goPrevious();
    }
}

void PlayerMediaSource::mediaSeekTo(int positionMs) {
    m_player.seekTo(positionMs);
}

void PlayerMediaSource::mediaSetVolume(double volume) {
    if (!m_controls.volume) {
        return;
    }
    m_controls.volume->setVolume(volume);
    if (platform::Sound* sound = m_player.sound()) {
        // The sound gets the value read back from the knob, not the requested one, so the two
        // agree on whatever the knob settled on.
        sound->setVolume(m_controls.volume->volume());
    }
}

} // namespace music
