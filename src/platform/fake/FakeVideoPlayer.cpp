/*
 * Plays a video without decoding one. A source waits in Loading until the test calls
 * finishLoading() or failLoading(); updateClock() then keeps one repeating timer running while the
 * phase is Playing, and its step() moves the position and ends the video. The logic's own calls
 * change state without raising events. The factory keeps a shared list of living players, which
 * each one leaves when destroyed.
 */
#include "platform/fake/FakeVideoPlayer.h"

#include "platform/fake/FakePictureLoader.h"

#include <algorithm>

namespace fake {

using platform::VideoState;

FakeVideoPlayer::FakeVideoPlayer(platform::Clock& clock) : m_clock(clock) {}

FakeVideoPlayer::~FakeVideoPlayer() {
    // Drops the handlers first, so nothing in the teardown can call back into their owner; stop()
    // then gives up the timer, whose callback holds `this`.
    m_events = {};
    stop();
}

void FakeVideoPlayer::setSource(const std::string& url) {
    stop();
    if (url.empty()) {
        return;
    }
    m_source = url;
    m_playback.load();
}

void FakeVideoPlayer::play() {
    m_playback.play();
    updateClock();
}

void FakeVideoPlayer::pause() {
    m_playback.pause();
    updateClock();
}

void FakeVideoPlayer::seek(int positionMs) {
    m_playback.seek(positionMs);
}

void FakeVideoPlayer::stop() {
    m_source.clear();
    m_playback.reset();
    m_frame.reset();
    updateClock();
}

void FakeVideoPlayer::finishLoading(int durationMs) {
    if (m_playback.phase() != VideoState::Loading) {
        return;
    }
    // A duration of zero or less counts as 1 ms, which the first step already passes.
    const bool changed = m_playback.loaded(std::max(1, durationMs));
    m_frame = std::make_shared<FakePicture>(m_source, 320, 180);
    if (m_events.onDuration) {
        m_events.onDuration(m_playback.lengthMs());
    }
    report(changed);
    if (m_events.onFrame) {
        m_events.onFrame();
    }
}

void FakeVideoPlayer::failLoading(const std::string& error) {
    if (m_playback.phase() != VideoState::Loading) {
        return;
    }
    if (m_events.onError) {
        m_events.onError(error);
    }
    report(m_playback.fail());
}

void FakeVideoPlayer::bufferTo(double fraction) {
    if (m_playback.phase() == VideoState::Idle || m_playback.phase() == VideoState::Failed) {
        return;
    }
    m_playback.setBuffered(fraction);
    if (m_events.onBuffering) {
        m_events.onBuffering(m_playback.bufferedFraction());
    }
}

void FakeVideoPlayer::report(bool changed) {
    // Goes before the handler, which may itself call play(), pause() or stop() and must find the
    // timer in step with the phase.
    updateClock();
    if (changed && m_events.onState) {
        m_events.onState(m_playback.phase());
    }
}

void FakeVideoPlayer::updateClock() {
    const bool running = m_playback.phase() == VideoState::Playing;
    if (running && !m_timer) {
        m_timer = m_clock.startTimer(kStepMs, true, [this] { step(); });
    } else if (!running && m_timer) {
        m_clock.stopTimer(m_timer);
        m_timer = 0;
    }
}

void FakeVideoPlayer::step() {
    m_playback.setPosition(m_playback.positionMs() + kStepMs);
    if (m_events.onPosition) {
        m_events.onPosition(m_playback.positionMs());
    }
    if (m_events.onFrame) {
        m_events.onFrame();
    }
    // A 600 ms video played from 0 ends on its third step, at 750 ms of clock time.
    if (m_playback.positionMs() >= m_playback.lengthMs()) {
        report(m_playback.end());
    }
}

namespace {

// Takes a player off the factory's list when it goes.
class TrackedPlayer : public FakeVideoPlayer {
public:
    // The weak pointer lets a player outlive its factory: the list is then gone and there is
    // nothing to leave.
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
