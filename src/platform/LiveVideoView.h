#pragma once

#include "platform/LiveStream.h"

#include <memory>
#include <string>

namespace platform {

// What a stream shares with the views of it: written by the stream on the event thread, read by the views.
// A stream owns one feed; closing the stream detaches it, and a view whose feed is gone or detached shows
// nothing.
class LivePictureFeed {
public:
    // The stream's side. The phase follows the shared PlaybackState: begin() loads, the first picture makes
    // it play, end() ends it (a stream that ended before its first picture could not be played: Failed).
    void begin(std::string source);
    void deliver(std::shared_ptr<const Picture> picture);
    void end();
    void fail();
    void detach();

    // The view's side.
    const std::string& source() const { return m_source; }
    PlaybackPhase phase() const { return m_state.phase(); }
    const PlaybackState& state() const { return m_state; }
    bool isDetached() const { return m_detached; }
    const std::shared_ptr<const Picture>& picture() const { return m_picture; }
    int picturesReceived() const { return m_received; }
    bool isMuted() const { return m_muted; }
    void setMuted(bool muted) { m_muted = muted; }
    void setViewEvents(VideoEvents events) { m_events = std::move(events); }

private:
    void reportIf(bool changed);

    std::string m_source;
    PlaybackState m_state;
    std::shared_ptr<const Picture> m_picture;
    int m_received = 0;
    bool m_muted = false;
    bool m_detached = false;
    VideoEvents m_events;
};

// A stream's pictures as a player that a stage::VideoSurface holds (the contract is LiveStream::videoView).
// It also counts the pictures the stage has drawn: a picture counts once, the first time the surface's
// painter takes it through currentFrame().
class LiveVideoView : public VideoPlayer {
public:
    explicit LiveVideoView(std::shared_ptr<LivePictureFeed> feed) : m_feed(std::move(feed)) {}
    ~LiveVideoView() override;

    void setEvents(VideoEvents events) override;
    void setSource(const std::string&) override {}
    void play() override { m_held = false; }
    void pause() override;
    void seek(int) override {}
    void setMuted(bool muted) override;
    void stop() override;

    const std::string& source() const override;
    // The stream's state, shown as Paused while the view holds its picture.
    const PlaybackState& playback() const override;
    bool isMuted() const override;
    std::shared_ptr<const Picture> currentFrame() const override;

    int framesDrawn() const { return m_drawn; }
    // The picture to show, without counting it as drawn (for automation and tests).
    std::shared_ptr<const Picture> peekFrame() const;

private:
    std::shared_ptr<LivePictureFeed> attached() const;

    std::weak_ptr<LivePictureFeed> m_feed;
    std::shared_ptr<const Picture> m_heldPicture;
    int m_heldSerial = 0;
    bool m_held = false;
    mutable PlaybackState m_shown;
    // Pictures are told apart by their place in the stream (picturesReceived when each came).
    mutable int m_lastDrawnSerial = 0;
    mutable int m_drawn = 0;
};

} // namespace platform
