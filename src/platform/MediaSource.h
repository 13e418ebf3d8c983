#pragma once

#include "platform/MediaControls.h"

#include <string>

namespace platform {

// What a player screen shows the desktop of itself, read whenever the media session looks.
struct MediaSnapshot {
    // The screen is still on show; once it is not, the session lets it go.
    bool active = true;
    MediaStatus status = MediaStatus::Stopped;
    bool canPlay = false;
    bool canPause = false;
    bool canGoNext = false;
    bool canGoPrevious = false;
    bool canSeek = false;
    // Changes whenever another song starts (the song's address, say); empty when there is none.
    std::string songKey;
    std::string title;
    std::string artist;
    std::string album;
    // 0 while unknown, and for live sound.
    int lengthMs = 0;
    std::string artUrl;
    int positionMs = 0;
    double volume = 1;
};

// A player screen as the desktop's media controls drive it. Every call does what the screen's own button,
// scrubber or knob does, with the reports those send, and is made on the event thread.
class MediaSource {
public:
    virtual ~MediaSource() = default;
    virtual MediaSnapshot mediaSnapshot() const = 0;
    virtual void mediaPlay() = 0;
    virtual void mediaPause() = 0;
    virtual void mediaStop() = 0;
    virtual void mediaNext() = 0;
    virtual void mediaPrevious() = 0;
    virtual void mediaSeekTo(int positionMs) = 0;
    virtual void mediaSetVolume(double volume) = 0;
};

} // namespace platform
