#pragma once

#include "platform/PlaybackState.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// The tags of an MP3 (ID3v2, else ID3v1), in UTF-8; a tag the file lacks is empty.
struct SoundTags {
    std::string title;
    std::string artist;
};

// What a sound reports. Every callback is optional and runs on the event thread, never inside a call the
// logic makes on the sound.
struct SoundEvents {
    // Every change of phase (PlaybackState), including those the logic's own calls cause.
    std::function<void(PlaybackPhase)> onState;
    // Once per source, when its tags have been read; a file without tags reports them empty.
    std::function<void(const SoundTags&)> onTags;
    // Once when the sound has played to the end of the whole file. Never after stop(), close() or an error.
    std::function<void()> onEnd;
    // The source could not be fetched or decoded (an HTTP error, a body that is not MP3), for the debug log.
    // The phase is then Failed. A connection cut after some audio arrived is not an error: the sound plays
    // what it has and asks again for the rest from the byte it reached (an HTTP range), after 1, 2, 4, 8,
    // then every 15 seconds while it stays cut; playback that catches up waits in Loading meanwhile. A host
    // that ignores the range sends the whole file, whose part already here is passed over. A file that
    // announced no length and ends without an error is whole as it came.
    std::function<void(const std::string& error)> onError;
};

// One remote MP3, streamed: its download goes on while it plays.
//
// Contract:
// - Every call is made on the event thread and returns at once; downloading and decoding never block it.
// - load(url, startBufferMs) closes any earlier source and starts downloading this one. Nothing plays until
//   play(). An empty url is the same as close().
// - play(fromMs) plays from that position of the audio. If less than startBufferMs of audio beyond fromMs
//   has arrived (and the file has not fully arrived), the phase is Loading until it has; then Playing.
//   play() while Playing moves to the new position. A position past the audio received so far is clamped
//   to it once the file has fully arrived, and waits for it otherwise. When playback catches up with a
//   download that is still arriving, the phase goes back to Loading until startBufferMs beyond the position
//   has arrived, then on to Playing.
// - stop() halts playback and keeps the position and the download going: phase Paused (Idle before any
//   play). A later play() may resume anywhere. This is what the app-wide SoundControl::stopAllSound() does
//   to every sound.
// - close() stops and cancels an unfinished download: phase Idle, no further events until the next load().
//   Destroying the sound does the same.
// - positionMs() is the place of the sample being heard now. loadedMs() is the length of the audio received
//   so far (the whole length once the file has arrived); it grows while the file arrives.
// - bytesLoaded() and bytesTotal() count the file's bytes; bytesTotal() is 0 until the size is known (a
//   response without a length reports it when it ends).
// - peakLeft() and peakRight() (0 to 1) are the peak levels of the samples being heard now, after volume
//   and pan; 0 when nothing plays.
// - setVolume() (0 to 1) and setPan() (-1 full left, 0 centre, 1 full right) take effect at once and are
//   clamped to their ranges; they survive load(), stop() and play(). Pan is a balance: the far side is
//   turned down, the near side kept. An audio device may still play the sound it already holds (a fraction
//   of a second) at the earlier level; the peaks follow what is heard.
// - A sound whose machine has no audio device plays just the same against the clock: position, peaks and
//   the end behave as with a device.
class Sound {
public:
    virtual ~Sound() = default;

    virtual void setEvents(SoundEvents events) = 0;
    virtual void load(const std::string& url, int startBufferMs) = 0;
    virtual void play(int fromMs) = 0;
    virtual void stop() = 0;
    virtual void close() = 0;

    virtual const std::string& url() const = 0;
    virtual PlaybackPhase phase() const = 0;
    virtual int positionMs() const = 0;
    virtual int loadedMs() const = 0;
    virtual std::int64_t bytesLoaded() const = 0;
    virtual std::int64_t bytesTotal() const = 0;
    virtual double peakLeft() const = 0;
    virtual double peakRight() const = 0;
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;
    virtual void setPan(double pan) = 0;
    virtual double pan() const = 0;
    // The tags read so far; empty until onTags.
    virtual const SoundTags& tags() const = 0;
    // True when the phase is Failed because no HTTP answer came at all (refused, reset, time-out, no such
    // host): the same address may play once the host is back. An error status or a body that is not MP3 is
    // not such a failure.
    virtual bool failedUnanswered() const { return false; }
};

// Makes sounds. Every sound it makes obeys the platform's SoundControl: stopAllSound() stops each of them.
class SoundFactory {
public:
    virtual ~SoundFactory() = default;
    virtual std::unique_ptr<Sound> createSound() = 0;
};

// The factory of a platform that plays no sound: its sounds take a source and go straight to Failed,
// without events, so a player screen still works around them.
SoundFactory& soundsUnavailable();

} // namespace platform
