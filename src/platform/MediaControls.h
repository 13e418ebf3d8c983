#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

enum class MediaStatus { Stopped, Playing, Paused };

// The song the desktop's media widgets show.
struct MediaTrack {
    // An object path of the app's own (never under /org/mpris); empty when nothing plays.
    std::string id;
    std::string title;
    std::string artist;
    // Empty where the player has no album.
    std::string album;
    // 0 until the length is known, and for live sound.
    std::int64_t lengthUs = 0;
    // The address of the cover the screen shows, or empty; the desktop is given a local copy of it.
    std::string artUrl;

    bool operator==(const MediaTrack&) const = default;
};

// What the open player offers the desktop. With no player open: Stopped, nothing possible, no track.
struct MediaState {
    MediaStatus status = MediaStatus::Stopped;
    bool canPlay = false;
    bool canPause = false;
    bool canGoNext = false;
    bool canGoPrevious = false;
    bool canSeek = false;
    MediaTrack track;
    double volume = 1;

    bool operator==(const MediaState&) const = default;
};

// What the desktop asks of the open player. Each runs on the event thread, as a tap would.
struct MediaCommands {
    std::function<void()> play;
    std::function<void()> pause;
    std::function<void()> playPause;
    std::function<void()> stop;
    std::function<void()> next;
    std::function<void()> previous;
    // Moves by offsetUs from where playback is (negative: back).
    std::function<void(std::int64_t offsetUs)> seek;
    // Moves to positionUs of the track named, when it is still the one playing.
    std::function<void(const std::string& trackId, std::int64_t positionUs)> setPosition;
    std::function<void(double volume)> setVolume;
    // Where playback is now, asked for whenever the desktop reads it.
    std::function<std::int64_t()> positionUs;
};

// The desktop's media controls (media keys, the shell's media widget).
//
// Contract:
// - Every call is made on the event thread; commands come on it too, never inside publish() or seeked().
// - setCommands() says where the desktop's requests go; before it they are ignored.
// - publish() gives the whole state each time; the desktop hears of what changed since the last publish()
//   once, and of nothing when nothing changed.
// - seeked() says playback jumped to positionUs (a seek, not the progress of playing).
// - Where the desktop has no media controls (no session bus), every call does nothing.
class MediaControls {
public:
    virtual ~MediaControls() = default;
    virtual void setCommands(MediaCommands commands) = 0;
    virtual void publish(const MediaState& state) = 0;
    virtual void seeked(std::int64_t positionUs) = 0;
};

// The media controls of a platform without any.
MediaControls& mediaControlsUnavailable();

} // namespace platform
