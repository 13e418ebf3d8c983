#include "platform/fake/FakeSound.h"

#include <algorithm>

namespace fake {

using platform::PlaybackPhase;

FakeSound::FakeSound(platform::Clock& clock, std::shared_ptr<Registry> registry)
    : m_clock(clock), m_registry(registry) {
    registry->live.push_back(this);
}

FakeSound::~FakeSound() {
    m_events.setEvents({});
    close();
    if (m_flushTimer) {
        m_clock.stopTimer(m_flushTimer);
    }
    if (auto registry = m_registry.lock()) {
        registry->live.erase(std::remove(registry->live.begin(), registry->live.end(), this),
                             registry->live.end());
    }
}

void FakeSound::load(const std::string& url, int startBufferMs) {
    close();
    if (url.empty()) {
        return;
    }
    m_url = url;
    m_file = {};
    if (auto registry = m_registry.lock()) {
        registry->loadedUrls.push_back(url);
        auto found = registry->files.find(url);
        m_file = found != registry->files.end() ? found->second : registry->defaultFile;
    }
    m_startBufferMs = std::max(0, startBufferMs);
    m_cancelled = false;
    m_failedUnanswered = false;
    m_downloading = true;
    m_state.load();
    // Loading, but not asked to play yet.
    m_state.pause();
    reportPhase();
    updateTimer();
}

int FakeSound::positionMs() const {
    if (m_state.phase() == PlaybackPhase::Loading && m_playRequested) {
        return m_waitFromMs;
    }
    return m_state.positionMs();
}

bool FakeSound::hasBufferFor(int fromMs) const {
    return isFullyLoaded() || m_loadedMs - fromMs >= m_startBufferMs;
}

void FakeSound::play(int fromMs) {
    if (m_url.empty() || m_state.phase() == PlaybackPhase::Failed) {
        return;
    }
    int target = std::max(0, fromMs);
    if (isFullyLoaded()) {
        target = std::min(target, m_loadedMs);
    }
    m_playRequested = true;
    if (hasBufferFor(target)) {
        startPlayingAt(target);
    } else {
        enterLoading(target);
    }
    reportPhase();
    updateTimer();
}

void FakeSound::startPlayingAt(int fromMs) {
    switch (m_state.phase()) {
    case PlaybackPhase::Loading:
        m_state.play();
        m_state.loaded(m_loadedMs);
        break;
    case PlaybackPhase::Idle:
        m_state.load();
        m_state.loaded(m_loadedMs);
        break;
    case PlaybackPhase::Paused:
    case PlaybackPhase::Ended:
        m_state.setLength(m_loadedMs);
        m_state.play();
        break;
    default:
        break;
    }
    m_state.setPosition(fromMs);
}

void FakeSound::enterLoading(int fromMs) {
    if (m_state.phase() != PlaybackPhase::Loading) {
        m_state.load();
    }
    m_state.play();
    m_state.setLength(m_loadedMs);
    m_waitFromMs = fromMs;
}

void FakeSound::stop() {
    const bool asked = m_playRequested;
    m_playRequested = false;
    switch (m_state.phase()) {
    case PlaybackPhase::Loading:
        if (!asked) {
            m_state.reset();
        } else {
            m_state.pause();
            m_state.loaded(m_loadedMs);
            m_state.setPosition(m_waitFromMs);
        }
        break;
    case PlaybackPhase::Playing:
        m_state.pause();
        break;
    default:
        break;
    }
    reportPhase();
    updateTimer();
}

void FakeSound::close() {
    m_events.newSource();
    m_queue.clear();
    if (m_downloading) {
        m_cancelled = true;
        if (auto registry = m_registry.lock()) {
            registry->cancelledUrls.push_back(m_url);
        }
    }
    m_downloading = false;
    m_playRequested = false;
    m_url.clear();
    m_loadedMs = 0;
    m_bytesLoaded = 0;
    m_bytesTotal = 0;
    m_tagsReported = false;
    m_tags = {};
    m_state.reset();
    updateTimer();
}

double FakeSound::peakLeft() const {
    if (m_state.phase() != PlaybackPhase::Playing) {
        return 0;
    }
    const double gain = m_pan > 0 ? 1 - m_pan : 1;
    return std::clamp(m_file.peakLeft * m_volume * gain, 0.0, 1.0);
}

double FakeSound::peakRight() const {
    if (m_state.phase() != PlaybackPhase::Playing) {
        return 0;
    }
    const double gain = m_pan < 0 ? 1 + m_pan : 1;
    return std::clamp(m_file.peakRight * m_volume * gain, 0.0, 1.0);
}

void FakeSound::setVolume(double volume) {
    m_volume = std::clamp(volume, 0.0, 1.0);
}

void FakeSound::setPan(double pan) {
    m_pan = std::clamp(pan, -1.0, 1.0);
}

void FakeSound::setPeaks(double left, double right) {
    m_file.peakLeft = left;
    m_file.peakRight = right;
}

void FakeSound::completeDownload() {
    if (!m_downloading) {
        return;
    }
    if (m_bytesTotal == 0) {
        m_bytesTotal = m_file.bytesTotal();
    }
    setLoadedMs(m_file.lengthMs);
    m_downloading = false;
    tryToStartPlaying();
    reportPhase();
    updateTimer();
}

void FakeSound::failUnanswered(const std::string& error) {
    if (m_url.empty() || m_state.phase() == PlaybackPhase::Failed) {
        return;
    }
    m_failedUnanswered = true;
    failDownload(error);
}

void FakeSound::failDownload(const std::string& error) {
    if (m_url.empty() || m_state.phase() == PlaybackPhase::Failed) {
        return;
    }
    m_downloading = false;
    m_playRequested = false;
    if (m_state.phase() == PlaybackPhase::Idle) {
        m_state.load();
    }
    m_state.fail();
    m_events.failed(error);
    reportPhase();
    updateTimer();
}

void FakeSound::cutDownload() {
    if (!m_downloading) {
        return;
    }
    if (m_loadedMs == 0) {
        failDownload("connection closed before any audio arrived");
        return;
    }
    m_downloading = false;
    m_bytesTotal = m_bytesLoaded;
    tryToStartPlaying();
    reportPhase();
    updateTimer();
}

void FakeSound::step() {
    downloadStep();
    if (m_state.phase() == PlaybackPhase::Failed) {
        return;
    }
    playStep();
    tryToStartPlaying();
    reportPhase();
    updateTimer();
}

void FakeSound::downloadStep() {
    if (!m_downloading) {
        return;
    }
    if (!m_file.failure.empty()) {
        m_failedUnanswered = m_file.unanswered;
        failDownload(m_file.failure);
        return;
    }
    if (m_bytesTotal == 0) {
        m_bytesTotal = m_file.bytesTotal();
    }
    const int arrived = m_file.downloadMsPerSecond * kStepMs / 1000;
    setLoadedMs(std::min(m_file.lengthMs, m_loadedMs + std::max(1, arrived)));
    if (m_loadedMs >= m_file.lengthMs) {
        m_downloading = false;
    }
}

void FakeSound::setLoadedMs(int loadedMs) {
    m_loadedMs = loadedMs;
    m_bytesLoaded =
        loadedMs >= m_file.lengthMs ? m_bytesTotal : m_bytesTotal * loadedMs / std::max(1, m_file.lengthMs);
    if (m_state.phase() != PlaybackPhase::Idle) {
        m_state.setLength(loadedMs);
    }
    if (!m_tagsReported && loadedMs > 0) {
        m_tagsReported = true;
        m_tags = m_file.tags;
        m_events.tagsRead(m_tags);
    }
}

void FakeSound::playStep() {
    if (m_state.phase() != PlaybackPhase::Playing) {
        return;
    }
    const int next = m_state.positionMs() + kStepMs;
    if (next < m_loadedMs) {
        m_state.setPosition(next);
        return;
    }
    if (isFullyLoaded()) {
        m_state.setPosition(m_loadedMs);
        m_state.end();
        m_events.ended();
        return;
    }
    // The play position caught up with the download: wait for another start buffer.
    enterLoading(m_loadedMs);
}

void FakeSound::tryToStartPlaying() {
    if (m_state.phase() == PlaybackPhase::Loading && m_playRequested && hasBufferFor(m_waitFromMs)) {
        startPlayingAt(m_waitFromMs);
    }
}

void FakeSound::updateTimer() {
    const bool running = m_downloading || m_state.phase() == PlaybackPhase::Playing;
    if (running && !m_stepTimer) {
        m_stepTimer = m_clock.startTimer(kStepMs, true, [this] { step(); });
    } else if (!running && m_stepTimer) {
        m_clock.stopTimer(m_stepTimer);
        m_stepTimer = 0;
    }
}

void FakeSound::defer(std::function<void()> event) {
    m_queue.push_back(std::move(event));
    if (!m_flushTimer) {
        m_flushTimer = m_clock.startTimer(0, false, [this] {
            m_flushTimer = 0;
            flush();
        });
    }
}

void FakeSound::flush() {
    std::vector<std::function<void()>> events;
    events.swap(m_queue);
    std::weak_ptr<bool> alive = m_alive;
    for (auto& event : events) {
        // A handler may close, reload or destroy the sound; what it queued then is its own business.
        if (alive.expired()) {
            return;
        }
        event();
    }
}

std::unique_ptr<platform::Sound> FakeSoundFactory::createSound() {
    return std::make_unique<FakeSound>(m_clock, m_registry);
}

void FakeSoundFactory::stopAll() {
    for (FakeSound* sound : std::vector<FakeSound*>(m_registry->live)) {
        sound->stop();
    }
}

} // namespace fake
