/*
 * Presents a live player as a source that can only be watched: it is attached when the playing
 * frame opens the stream, and each snapshot is read afresh from the clip and the stream session.
 */
#include "video/LiveMediaSource.h"

#include "platform/MediaSession.h"
#include "platform/stage/Clip.h"
#include "video/LiveStreamSession.h"

namespace video {

void LiveMediaSource::attachToSession() {
    if (auto* session = m_owner.provided<platform::MediaSession>()) {
        // The clip owns this component; the session holds it only as long as the clip lives.
        session->attach(std::shared_ptr<platform::MediaSource>(m_owner.shared_from_this(), this));
    }
}

// On the playing frame with the session not yet open, active is true while status, title and
// artist keep their defaults.
platform::MediaSnapshot LiveMediaSource::mediaSnapshot() const {
    platform::MediaSnapshot snapshot;
    snapshot.active = m_owner.isOnStage() && m_owner.currentFrame() == m_playingFrame;
    if (!m_session.isOpen()) {
        return snapshot;
    }
    snapshot.status = m_session.isPlaying() ? platform::MediaStatus::Playing : platform::MediaStatus::Stopped;
    snapshot.title = m_owner.textOf("stream_nm");
    snapshot.artist = m_owner.textOf("artnam");
    snapshot.songKey = "live:" + snapshot.title;
    return snapshot;
}

} // namespace video
