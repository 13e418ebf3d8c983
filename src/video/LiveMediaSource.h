#pragma once

#include "platform/MediaSource.h"

namespace stage {
class Clip;
} // namespace stage

namespace video {

class LiveStreamSession;

// A live player (the scheduled stream, the artist's channel) as the desktop's media controls see it: the
// stream's name and the artist while its frame shows, Playing once the stream plays, no length. A live
// player has no play, pause, Next, Previous, scrubber or knob, so the desktop can only watch; its own back
// button leaves it, and the desktop then sees Stopped.
class LiveMediaSource : public platform::MediaSource {
public:
    // playingFrame: the owner's frame that connects and plays.
    LiveMediaSource(stage::Clip& owner, const LiveStreamSession& session, int playingFrame)
        : m_owner(owner), m_session(session), m_playingFrame(playingFrame) {}

    // Makes this player the one the desktop follows, when the stage has a media session.
    void attachToSession();

    platform::MediaSnapshot mediaSnapshot() const override;
    void mediaPlay() override {}
    void mediaPause() override {}
    void mediaStop() override {}
    void mediaNext() override {}
    void mediaPrevious() override {}
    void mediaSeekTo(int) override {}
    void mediaSetVolume(double) override {}

private:
    stage::Clip& m_owner;
    const LiveStreamSession& m_session;
    int m_playingFrame;
};

} // namespace video
