#include "platform/VideoPlayer.h"

namespace platform {
namespace {

class UnavailablePlayer : public VideoPlayer {
public:
    void setEvents(VideoEvents) override {}
    void setSource(const std::string& url) override {
        m_source = url;
        m_state = url.empty() ? VideoState::Idle : VideoState::Failed;
    }
    void play() override {}
    void pause() override {}
    void seek(int) override {}
    void setMuted(bool muted) override { m_muted = muted; }
    void stop() override {
        m_source.clear();
        m_state = VideoState::Idle;
    }
    const std::string& source() const override { return m_source; }
    VideoState state() const override { return m_state; }
    int positionMs() const override { return 0; }
    int durationMs() const override { return 0; }
    double bufferProgress() const override { return 0; }
    bool isMuted() const override { return m_muted; }
    std::shared_ptr<const Picture> currentFrame() const override { return nullptr; }

private:
    std::string m_source;
    VideoState m_state = VideoState::Idle;
    bool m_muted = false;
};

class UnavailableFactory : public VideoPlayerFactory {
public:
    std::unique_ptr<VideoPlayer> createPlayer() override { return std::make_unique<UnavailablePlayer>(); }
};

} // namespace

VideoPlayerFactory& videoUnavailable() {
    static UnavailableFactory factory;
    return factory;
}

} // namespace platform
