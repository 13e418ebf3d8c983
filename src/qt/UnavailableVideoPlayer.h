#pragma once

#include "platform/VideoPlayer.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qtplatform {

// The video player of a platform without its media module: every source fails, with `reason` as the error
// and Failed as the phase, reported from the event loop as a real player's failures are.
class UnavailableVideoPlayer : public platform::VideoPlayer {
public:
    explicit UnavailableVideoPlayer(std::string reason);

    void setEvents(platform::VideoEvents events) override { m_events = std::move(events); }
    void setSource(const std::string& url) override;
    void play() override {}
    void pause() override {}
    void seek(int) override {}
    void setMuted(bool muted) override { m_muted = muted; }
    void stop() override;

    const std::string& source() const override { return m_source; }
    const platform::PlaybackState& playback() const override { return m_playback; }
    bool isMuted() const override { return m_muted; }
    std::shared_ptr<const platform::Picture> currentFrame() const override { return nullptr; }

private:
    void post(std::function<void()> event);

    std::string m_reason;
    platform::VideoEvents m_events;
    std::string m_source;
    platform::PlaybackState m_playback;
    bool m_muted = false;
    std::uint64_t m_generation = 0;
    // Posted reports are delivered through this object: destroying it drops those still queued.
    std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
};

} // namespace qtplatform
