/*
 * Supplies players for a platform without video: each accepts a source, goes straight to the
 * failed phase and never has a picture. setSource() and stop() are the calls that move the
 * playback state; play, pause and seek do nothing.
 */
#include "platform/VideoPlayer.h"

namespace platform {
namespace {

class UnavailablePlayer : public VideoPlayer {
public:
    // The callbacks are dropped, so a caller sees the failure only by asking for the state.
    void setEvents(VideoEvents) override {}
    void setSource(const std::string& url) override {
        m_source = url;
        m_playback.reset();
        if (!url.empty()) {
            // An empty url skips this and stays as reset, the same as after stop().
            m_playback.load();
            m_playback.fail();
        }
    }
    void play() override {}
    void pause() override {}
    void seek(int) override {}
    void setMuted(bool muted) override { m_muted = muted; }
    void stop() override {
        m_source.clear();
        m_playback.reset();
    }
    const std::string& source() const override { return m_source; }
    const PlaybackState& playback() const override { return m_playback; }
    bool isMuted() const override { return m_muted; }
    std::shared_ptr<const Picture> currentFrame() const override { return nullptr; }

private:
    std::string m_source;
    PlaybackState m_playback;
    bool m_muted = false;
};

class UnavailableFactory : public VideoPlayerFactory {
public:
    std::unique_ptr<VideoPlayer> createPlayer() override { return std::make_unique<UnavailablePlayer>(); }
};

} // namespace

VideoPlayerFactory& videoUnavailable() {
    // Built on the first call and shared by all callers.
    static UnavailableFactory factory;
    return factory;
}

} // namespace platform
