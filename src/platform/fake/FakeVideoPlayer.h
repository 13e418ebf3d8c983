#pragma once

#include "platform/Clock.h"
#include "platform/VideoPlayer.h"

#include <memory>
#include <string>
#include <vector>

namespace fake {

// A simulated video player on the virtual clock. A source loads when the test says so (finishLoading, or
// failLoading); while Playing, the position moves with the clock in steps of kStepMs and the video ends at
// its duration. Events run from the test's calls or from the clock, never inside the logic's calls.
class FakeVideoPlayer : public platform::VideoPlayer {
public:
    static constexpr int kStepMs = 250;

    explicit FakeVideoPlayer(platform::Clock& clock);
    ~FakeVideoPlayer() override;

    void setEvents(platform::VideoEvents events) override { m_events = std::move(events); }
    void setSource(const std::string& url) override;
    void play() override;
    void pause() override;
    void seek(int positionMs) override;
    void setMuted(bool muted) override { m_muted = muted; }
    void stop() override;

    const std::string& source() const override { return m_source; }
    const platform::PlaybackState& playback() const override { return m_playback; }
    bool isMuted() const override { return m_muted; }
    std::shared_ptr<const platform::Picture> currentFrame() const override { return m_frame; }

    // Test controls.
    // The source has loaded: its length is known and it plays (unless paused meanwhile).
    void finishLoading(int durationMs);
    void failLoading(const std::string& error);
    void bufferTo(double fraction);

private:
    // Reports a transition the simulator itself made (loaded, failed, ended).
    void report(bool changed);
    void updateClock();
    void step();

    platform::Clock& m_clock;
    platform::VideoEvents m_events;
    std::string m_source;
    platform::PlaybackState m_playback;
    bool m_muted = false;
    std::shared_ptr<const platform::Picture> m_frame;
    platform::TimerId m_timer = 0;
};

// Makes FakeVideoPlayers and lets the test reach the ones alive.
class FakeVideoPlayerFactory : public platform::VideoPlayerFactory {
public:
    explicit FakeVideoPlayerFactory(platform::Clock& clock) : m_clock(clock) {}
    std::unique_ptr<platform::VideoPlayer> createPlayer() override;

    // Players that exist now, oldest first.
    std::vector<FakeVideoPlayer*> players() const;
    // The newest player alive, or nullptr.
    FakeVideoPlayer* latest() const;

private:
    friend class FakeVideoPlayer;
    platform::Clock& m_clock;
    std::shared_ptr<std::vector<FakeVideoPlayer*>> m_live = std::make_shared<std::vector<FakeVideoPlayer*>>();
};

} // namespace fake
