/*
 * Plays scripted files on the clock without real audio. load() picks the file for the address from
 * the shared registry, and a repeating timer then runs step(), which first brings in more of the
 * download and then moves the heard position. updateTimer() keeps that timer only while the sound
 * downloads or plays, so changes to either state are followed by a call to it. Events given to
 * deliverLater() wait for a zero-delay timer, so handlers do not run inside the call that caused
 * them.
 */
#include "platform/fake/FakeSound.h"

#include <algorithm>

namespace fake {

using platform::PlaybackPhase;

FakeSound::FakeSound(platform::Clock& clock, std::shared_ptr<Registry> registry)
    : m_clock(clock), m_registry(registry) {
    registry->live.push_back(this);
}

// Handlers go first, so closing cannot reach them. close() also stops the step timer; the flush
// timer holds this object's address and must be stopped here.
FakeSound::~FakeSound() {
    setEvents({});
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
    // Ends the former source even when the new address is empty, so loading an empty address
    // amounts to closing.
    close();
    if (url.empty()) {
        return;
    }
    beginSource(url);
    m_file = {};
    if (auto registry = m_registry.lock()) {
        registry->loadedUrls.push_back(url);
        auto found = registry->files.find(url);
        // An address without a scripted file gets the registry's default one.
        m_file = found != registry->files.end() ? found->second : registry->defaultFile;
    }
    m_cancelled = false;
    m_failedUnanswered = false;
    m_downloading = true;
    stream().load(startBufferMs);
    updateTimer();
}

void FakeSound::close() {
    m_queue.clear();
    // Only a download still under way counts as cancelled; closing a finished sound records
    // nothing.
    if (m_downloading) {
        m_cancelled = true;
        if (auto registry = m_registry.lock()) {
            registry->cancelledUrls.push_back(url());
        }
    }
    m_downloading = false;
    endSource();
    updateTimer();
}

double FakeSound::peakLeft() const {
    if (phase() != PlaybackPhase::Playing) {
        return 0;
    }
    // Panning only weakens the opposite side. With pan 0.25 the left gain is 0.75, so a file peak
    // of 0.8 at volume 0.5 reads 0.3, while the right gain stays 1.
    const double gain = m_pan > 0 ? 1 - m_pan : 1;
    return std::clamp(m_file.peakLeft * m_volume * gain, 0.0, 1.0);
}

double FakeSound::peakRight() const {
    if (phase() != PlaybackPhase::Playing) {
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
    // The total must be known before setLoadedMs(), which works out the loaded bytes from it.
    if (bytesTotal() == 0) {
        setBytesTotal(m_file.bytesTotal());
    }
    setLoadedMs(m_file.lengthMs);
    finishDownload();
    updateTimer();
}

void FakeSound::failUnanswered(const std::string& error) {
    if (url().empty() || phase() == PlaybackPhase::Failed) {
        return;
    }
    // Set before failDownload(), so the mark is already in place when the failure is reported.
    m_failedUnanswered = true;
    failDownload(error);
}

void FakeSound::failDownload(const std::string& error) {
    if (url().empty() || phase() == PlaybackPhase::Failed) {
        return;
    }
    m_downloading = false;
    stream().fail(error);
    updateTimer();
}

void FakeSound::cutDownload() {
    if (!m_downloading) {
        return;
    }
    // A cut with no audio is a failure; after some audio, the download ends normally with just the
    // part that arrived.
    if (stream().loadedMs() == 0) {
        failDownload("connection closed before any audio arrived");
        return;
    }
    allBytesArrived();
    finishDownload();
    updateTimer();
}

void FakeSound::finishDownload() {
    m_downloading = false;
    stream().allArrived();
}

void FakeSound::step() {
    // A sound that starts in this step is heard from the next one on.
    const bool wasPlaying = phase() == PlaybackPhase::Playing;
    downloadStep();
    // failDownload() has already updated the timer, so nothing is left to do.
    if (phase() == PlaybackPhase::Failed) {
        return;
    }
    if (wasPlaying) {
        playStep();
    }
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
    if (bytesTotal() == 0) {
        setBytesTotal(m_file.bytesTotal());
    }
    // The share of one second's download that falls in a step. Whole-number division can give 0,
    // so at least 1 ms is added below and a slow download still advances.
    const int arrived = m_file.downloadMsPerSecond * kStepMs / 1000;
    // A cut at 0 or at or past the end is no cut. For a 3000 ms file, 1200 stops the download
    // there, while 3000 lets it finish.
    const bool cuts = m_file.cutAtMs > 0 && m_file.cutAtMs < m_file.lengthMs;
    const int lastMs = cuts ? m_file.cutAtMs : m_file.lengthMs;
    setLoadedMs(std::min(lastMs, stream().loadedMs() + std::max(1, arrived)));
    if (stream().loadedMs() >= m_file.lengthMs) {
        finishDownload();
    } else if (cuts && stream().loadedMs() >= m_file.cutAtMs) {
        cutDownload();
    }
}

void FakeSound::setLoadedMs(int loadedMs) {
    // Bytes follow the loaded time in proportion: 1000 ms of a 4000 ms file of 8000 bytes gives
    // 2000.
    setBytesLoaded(loadedMs >= m_file.lengthMs ? bytesTotal()
                                               : bytesTotal() * loadedMs / std::max(1, m_file.lengthMs));
    if (loadedMs > 0) {
        tagsRead(m_file.tags);
    }
    stream().audioArrived(loadedMs);
}

void FakeSound::playStep() {
    if (phase() != PlaybackPhase::Playing) {
        return;
    }
    const int next = m_heardMs + kStepMs;
    // The heard position never passes the loaded audio; reaching its end is reported as running
    // dry.
    m_heardMs = std::min(next, stream().loadedMs());
    if (next >= stream().loadedMs()) {
        stream().ranDry(true);
    }
}

void FakeSound::updateTimer() {
    const bool running = m_downloading || phase() == PlaybackPhase::Playing;
    // A timer id of 0 means no timer, which keeps repeated calls from starting a second one.
    if (running && !m_stepTimer) {
        m_stepTimer = m_clock.startTimer(kStepMs, true, [this] { step(); });
    } else if (!running && m_stepTimer) {
        m_clock.stopTimer(m_stepTimer);
        m_stepTimer = 0;
    }
}

void FakeSound::deliverLater(std::function<void()> event) {
    m_queue.push_back(std::move(event));
    // One timer serves all events queued before it fires, and they run in the order queued.
    if (!m_flushTimer) {
        m_flushTimer = m_clock.startTimer(0, false, [this] {
            // Cleared before flushing, so an event queued by a handler starts a new timer.
            m_flushTimer = 0;
            flush();
        });
    }
}

void FakeSound::flush() {
    std::vector<std::function<void()>> events;
    // Taken out of the queue first, because a handler may add to m_queue or clear it through
    // close() during the loop.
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
    // Goes through a copy, so a sound created during a stop() does not upset the loop and is not
    // stopped by it.
    for (FakeSound* sound : std::vector<FakeSound*>(m_registry->live)) {
        sound->stop();
    }
}

} // namespace fake
