#pragma once

namespace platform {

// The app-wide sound switch.
//
// Contract: stopAllSound() is called on the event thread and stops at once every sound the app is playing
// (radio, album players, the sound of video adverts); players that are stopped this way report their end as a
// stop, not as a song that played out. Calling it when nothing plays does nothing.
class SoundControl {
public:
    virtual ~SoundControl() = default;
    virtual void stopAllSound() = 0;
};

// The sound switch of a platform that plays no sound: nothing to stop.
SoundControl& soundUnavailable();

} // namespace platform
