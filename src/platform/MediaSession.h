#pragma once

#include "platform/Clock.h"
#include "platform/MediaControls.h"
#include "platform/MediaSource.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Follows whichever player screen is open and keeps the desktop's media controls in step with it: its
// status, song, length and volume, a Seeked when playback jumps, and the desktop's requests handed to it.
// A player attaches itself when it starts playing; the session lets it go when it is destroyed or says it
// is no longer on show, and the desktop then sees Stopped with nothing to play.
//
// The session looks at the player at least every kLookIntervalMs while one is attached, and at once after
// each request and attach; it schedules nothing while none is. Its looks ride along on the thread's other
// wake-ups (a playing player's frames) from kLookRidesAlongAfterMs on, so they cost no wake-up of their own
// while anything else keeps the thread busy.
class MediaSession {
public:
    static constexpr int kLookIntervalMs = 250;
    // Below kLookIntervalMs by more than a frame at 24 frames a second: a frame comes before the look's own
    // timer would.
    static constexpr int kLookRidesAlongAfterMs = 180;
    // A position further than this from where playing on would have brought it is a jump.
    static constexpr int kJumpToleranceMs = 1000;

    // trackPathPrefix: the object path under which songs get their ids ("/org/example/App/track").
    MediaSession(Clock& clock, MediaControls& controls, std::string trackPathPrefix);
    ~MediaSession();
    MediaSession(const MediaSession&) = delete;
    MediaSession& operator=(const MediaSession&) = delete;

    // The player the desktop drives from now on, in place of any other.
    void attach(std::weak_ptr<MediaSource> source);
    // The player took a step the desktop should hear of before the next look.
    void changed() { look(); }

    const MediaState& published() const { return m_published; }

private:
    MediaCommands commands();
    std::shared_ptr<MediaSource> current();
    void look();
    void release();
    MediaState stateOf(const MediaSnapshot& snapshot);
    void noticeJump(const MediaSnapshot& snapshot, bool sameSong);
    void seekBy(std::int64_t offsetUs);
    void seekTo(const std::string& trackId, std::int64_t positionUs);
    std::int64_t positionUs();

    Clock& m_clock;
    MediaControls& m_controls;
    std::string m_trackPathPrefix;
    std::weak_ptr<MediaSource> m_source;
    TimerId m_timer = 0;
    MediaState m_published;
    std::string m_songKey;
    int m_trackSerial = 0;
    int m_lastPositionMs = 0;
    std::int64_t m_lastLookMs = 0;
    // Guards the commands against a session that is gone.
    std::shared_ptr<MediaSession*> m_self = std::make_shared<MediaSession*>(this);
};

} // namespace platform
