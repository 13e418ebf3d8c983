#include "music/PlayerMediaSource.h"

#include "music/PlayerCore.h"
#include "music/VolumeSlider.h"
#include "platform/MediaSession.h"
#include "platform/stage/Clip.h"

namespace music {
namespace {

bool fullyArrived(const platform::Sound& sound) {
    return sound.bytesTotal() > 0 && sound.bytesLoaded() == sound.bytesTotal();
}

platform::MediaStatus statusOf(const PlayerCore& player) {
    if (player.isPlaying()) {
        return platform::MediaStatus::Playing;
    }
    return player.sound() && player.pausePositionMs() > 0 ? platform::MediaStatus::Paused
                                                          : platform::MediaStatus::Stopped;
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
    const platform::Sound* sound = m_player.sound();
    const bool hasRows = m_player.rowCount() > 0;
    snapshot.canPlay = sound != nullptr;
    snapshot.canPause = sound != nullptr;
    snapshot.canGoNext = hasRows;
    snapshot.canGoPrevious = hasRows;
    // The scrubber moves a song only while it plays.
    snapshot.canSeek = sound != nullptr && m_player.isPlaying();
    if (const SongEntry* row = m_player.selectedRow(); row && sound) {
        snapshot.songKey = m_player.songAddress();
        snapshot.title = row->songString;
        snapshot.artist = row->Artist;
        snapshot.album = row->Album;
    }
    if (sound && fullyArrived(*sound)) {
        snapshot.lengthMs = sound->loadedMs();
    }
    snapshot.positionMs = m_player.isPlaying() && sound ? sound->positionMs() : m_player.pausePositionMs();
    snapshot.volume = m_volume.volume();
    return snapshot;
}

void PlayerMediaSource::mediaPlay() {
    if (!m_player.isPlaying()) {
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
    m_player.setPausePositionMs(0);
}

void PlayerMediaSource::mediaNext() {
    m_player.goNext();
}

void PlayerMediaSource::mediaPrevious() {
    m_player.goPrevious();
}

void PlayerMediaSource::mediaSeekTo(int positionMs) {
    m_player.seekTo(positionMs);
}

void PlayerMediaSource::mediaSetVolume(double volume) {
    m_volume.setVolume(volume);
    if (platform::Sound* sound = m_player.sound()) {
        sound->setVolume(m_volume.volume());
    }
}

} // namespace music
