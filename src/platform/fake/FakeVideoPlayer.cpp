#include "platform/fake/FakeVideoPlayer.h"

#include "platform/fake/FakePictureLoader.h"

#include <algorithm>

namespace fake {

using platform::VideoState;

FakeVideoPlayer::FakeVideoPlayer(platform::Clock& clock) : m_clock(clock) {}

FakeVideoPlayer::~FakeVideoPlayer() {
    m_events = {};
    stop();
}

void FakeVideoPlayer::setSource(const std::string& url) {
    stop();
    if (url.empty()) {
        return;
    }
    m_source = url;
    m_wantsPlay = true;
    m_state = VideoState::Loading;
}

void FakeVideoPlayer::play() {
    switch (m_state) {
    case VideoState::Loading:
        m_wantsPlay = true;
        break;
    case VideoState::Ended:
        m_positionMs = 0;
        m_state = VideoState::Playing;
        updateClock();
        break;
    case VideoState::Paused:
        m_state = VideoState::Playing;
        updateClock();
        break;
    default:
        break;
    }
}

void FakeVideoPlayer::pause() {
    if (m_state == VideoState::Loading) {
        m_wantsPlay = false;
    } else if (m_state == VideoState::Playing) {
        m_state = VideoState::Paused;
        updateClock();
    }
}

void FakeVideoPlayer::seek(int positionMs) {
    if (m_state == VideoState::Idle || m_state == VideoState::Failed) {
        return;
    }
    if (m_durationMs == 0) {
        m_pendingSeekMs = std::max(0, positionMs);
        return;
    }
    m_positionMs = std::clamp(positionMs, 0, m_durationMs);
}

void FakeVideoPlayer::stop() {
    m_source.clear();
    m_state = VideoState::Idle;
    m_positionMs = 0;
    m_pendingSeekMs = -1;
    m_durationMs = 0;
    m_buffered = 0;
    m_frame.reset();
    updateClock();
}

void FakeVideoPlayer::finishLoading(int durationMs) {
    if (m_state != VideoState::Loading) {
        return;
    }
    m_durationMs = std::max(1, durationMs);
    if (m_pendingSeekMs >= 0) {
        m_positionMs = std::min(m_pendingSeekMs, m_durationMs);
        m_pendingSeekMs = -1;
    }
    m_frame = std::make_shared<FakePicture>(m_source, 320, 180);
    if (m_events.onDuration) {
        m_events.onDuration(m_durationMs);
    }
    setState(m_wantsPlay ? VideoState::Playing : VideoState::Paused);
    if (m_events.onFrame) {
        m_events.onFrame();
    }
}

void FakeVideoPlayer::failLoading(const std::string& error) {
    if (m_state != VideoState::Loading) {
        return;
    }
    if (m_events.onError) {
        m_events.onError(error);
    }
    setState(VideoState::Failed);
}

void FakeVideoPlayer::bufferTo(double fraction) {
    if (m_state == VideoState::Idle || m_state == VideoState::Failed) {
        return;
    }
    m_buffered = std::clamp(fraction, 0.0, 1.0);
    if (m_events.onBuffering) {
        m_events.onBuffering(m_buffered);
    }
}

void FakeVideoPlayer::setState(VideoState state) {
    m_state = state;
    updateClock();
    if (m_events.onState) {
        m_events.onState(state);
    }
}

void FakeVideoPlayer::updateClock() {
    const bool running = m_state == VideoState::Playing;
    if (running && !m_timer) {
        m_timer = m_clock.startTimer(kStepMs, true, [this] { step(); });
    } else if (!running && m_timer) {
        m_clock.stopTimer(m_timer);
        m_timer = 0;
    }
}

void FakeVideoPlayer::step() {
    m_positionMs = std::min(m_durationMs, m_positionMs + kStepMs);
    if (m_events.onPosition) {
        m_events.onPosition(m_positionMs);
    }
    if (m_events.onFrame) {
        m_events.onFrame();
    }
    if (m_positionMs >= m_durationMs) {
        setState(VideoState::Ended);
    }
}

namespace {

// Takes a player off the factory's list when it goes.
class TrackedPlayer : public FakeVideoPlayer {
public:
    TrackedPlayer(platform::Clock& clock, std::weak_ptr<std::vector<FakeVideoPlayer*>> live)
        : FakeVideoPlayer(clock), m_live(std::move(live)) {}
    ~TrackedPlayer() override {
        if (auto live = m_live.lock()) {
            live->erase(std::remove(live->begin(), live->end(), this), live->end());
        }
    }

private:
    std::weak_ptr<std::vector<FakeVideoPlayer*>> m_live;
};

} // namespace

std::unique_ptr<platform::VideoPlayer> FakeVideoPlayerFactory::createPlayer() {
    auto player = std::make_unique<TrackedPlayer>(m_clock, m_live);
    m_live->push_back(player.get());
    return player;
}

std::vector<FakeVideoPlayer*> FakeVideoPlayerFactory::players() const {
    return *m_live;
}

FakeVideoPlayer* FakeVideoPlayerFactory::latest() const {
    return m_live->empty() ? nullptr : m_live->back();
}

} // namespace fake
