#pragma once

#include "platform/Picture.h"
#include "platform/PlaybackState.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// A video player's phase is the shared playback phase; its rules are PlaybackState's.
using VideoState = PlaybackPhase;

// What a player reports. Every callback is optional and runs on the event thread, never inside a call the
// logic makes on the player.
struct VideoEvents {
    std::function<void(VideoState)> onState;
    std::function<void(int positionMs)> onPosition;
    // Once the length is known; 0 beforehand.
    std::function<void(int durationMs)> onDuration;
    // How much of the source is buffered, from 0 to 1.
    std::function<void(double fraction)> onBuffering;
    // A new picture is ready to be drawn.
    std::function<void()> onFrame;
    // Why the player went to Failed, for the debug log.
    std::function<void(const std::string& error)> onError;
};

// A video the stage draws: one source at a time, decoded by the platform, its pictures handed to the stage.
//
// Contract:
// - Every call is made on the event thread and returns at once.
// - The phases and what play(), pause() and seek() do in each are those of platform::PlaybackState, which
//   every player runs on.
// - setSource() replaces any earlier source and plays the new one as soon as it can: loading, then Playing.
//   An empty url is the same as stop().
// - play()/pause() toggle between Playing and Paused; play() while Loading plays once loaded; play() when
//   Ended starts again from 0; both do nothing when Idle or Failed.
// - seek() clamps to 0..duration; before the duration is known it is kept for when it is.
// - stop() ends playback and releases the source: state Idle, position 0, no picture, no further events
//   until the next setSource(). Destroying the player does the same.
// - A source that fails reports onError and Failed; it never blocks the event thread.
// - Sound of a video plays through the platform's own output and is silenced by setMuted(true) or stop().
class VideoPlayer {
public:
    virtual ~VideoPlayer() = default;

    virtual void setEvents(VideoEvents events) = 0;
    virtual void setSource(const std::string& url) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seek(int positionMs) = 0;
    virtual void setMuted(bool muted) = 0;
    virtual void stop() = 0;

    virtual const std::string& source() const = 0;
    // Where the player stands: its phase, position, length and buffering, kept by the shared state machine.
    virtual const PlaybackState& playback() const = 0;
    VideoState state() const { return playback().phase(); }
    int positionMs() const { return playback().positionMs(); }
    int durationMs() const { return playback().lengthMs(); }
    double bufferProgress() const { return playback().bufferedFraction(); }
    virtual bool isMuted() const = 0;
    // The picture to draw now; nullptr when there is none yet (or any more).
    virtual std::shared_ptr<const Picture> currentFrame() const = 0;
};

// Makes the players that video controls of a layout hold.
class VideoPlayerFactory {
public:
    virtual ~VideoPlayerFactory() = default;
    virtual std::unique_ptr<VideoPlayer> createPlayer() = 0;
};

// The factory of a platform that cannot play video: its players take a source and go straight to Failed,
// without events, so a screen with a video control still works around an empty area.
VideoPlayerFactory& videoUnavailable();

} // namespace platform
