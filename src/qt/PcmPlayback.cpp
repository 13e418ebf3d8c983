#include "qt/PcmPlayback.h"

#include "qt/MediaEngine.h"

#include <QAbstractEventDispatcher>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace qtplatform {

namespace {

// A device holds kDeviceBufferMs and is kept topped up. The null output is an ideal device of its own: it
// plays what it holds against the clock, so its position moves on between pumps and it is topped up far less
// often, waking the event thread at most ten times a second. The meters read peaks per 10 ms block either
// way.
constexpr int kDevicePumpIntervalMs = 10;
constexpr int kNullPumpIntervalMs = 100;
constexpr int kNullBufferMs = PcmPlayback::kDeviceBufferMs;
// While the event thread is woken for other work anyway (the frames of a player on show), the null output is
// topped up then, once this long has passed, and its own timer wakes the thread only when nothing else did.
constexpr int kNullRideAlongMs = 50;
constexpr int kOutputChannels = 2;
constexpr int kFrameBytes = kOutputChannels * static_cast<int>(sizeof(std::int16_t));
// How long to wait past the device's buffered sound for it to report itself empty.
constexpr qint64 kDrainGraceMs = 500;
// Peaks are kept per block of 10 ms of sound and found again by the heard position.
constexpr int kPeakBlocksPerSecond = 100;

std::int16_t scaled(std::int16_t sample, float gain) {
    // Rounded half away from zero, as lround does, without its library call on every sample.
    const float product = static_cast<float>(sample) * gain;
    const int value = static_cast<int>(product + (product >= 0 ? 0.5f : -0.5f));
    return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

float level(int magnitude) {
    return std::min(1.0f, static_cast<float>(magnitude) / 32767.0f);
}

struct BlockPeaks {
    int left = 0;
    int right = 0;
};

int magnitude(std::int16_t sample) {
    return std::abs(static_cast<int>(sample));
}

// Mixes one block into interleaved stereo and finds its largest magnitude on each side, which gives the
// same peak as the loudest sample's level. At full volume and centred (the usual case) the gain is exactly 1
// and the samples are copied as they are, without a float conversion and rounding per sample.
template <int Channels>
BlockPeaks mixBlock(const std::int16_t* in, std::int16_t* out, std::size_t frames, float gainLeft,
                    float gainRight) {
    BlockPeaks peaks;
    if (gainLeft == 1.0f && gainRight == 1.0f) {
        for (std::size_t i = 0; i < frames; ++i) {
            const std::int16_t left = in[i * Channels];
            const std::int16_t right = in[i * Channels + Channels - 1];
            out[2 * i] = left;
            out[2 * i + 1] = right;
            peaks.left = std::max(peaks.left, magnitude(left));
            peaks.right = std::max(peaks.right, magnitude(right));
        }
        return peaks;
    }
    for (std::size_t i = 0; i < frames; ++i) {
        const std::int16_t left = scaled(in[i * Channels], gainLeft);
        const std::int16_t right = scaled(in[i * Channels + Channels - 1], gainRight);
        out[2 * i] = left;
        out[2 * i + 1] = right;
        peaks.left = std::max(peaks.left, magnitude(left));
        peaks.right = std::max(peaks.right, magnitude(right));
    }
    return peaks;
}

} // namespace

PcmPlayback::PcmPlayback(QtSoundControl& control) : m_control(control), m_timer(std::make_unique<QTimer>()) {
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { pump(); });
    m_registration = control.add([this] {
        halt();
        if (auto switchedOff = m_callbacks.onSwitchedOff) {
            switchedOff();
        }
    });
    m_clock.start();
}

PcmPlayback::~PcmPlayback() {
    m_registration.reset();
    halt();
}

void PcmPlayback::setVolume(double volume) {
    m_volume = std::clamp(volume, 0.0, 1.0);
}

void PcmPlayback::setPan(double pan) {
    m_pan = std::clamp(pan, -1.0, 1.0);
}

void PcmPlayback::start(int sampleRate, int channels) {
    halt();
    if (sampleRate <= 0) {
        return;
    }
    m_sampleRate = sampleRate;
    m_channels = std::clamp(channels, 1, 2);
    m_handedFrames = 0;
    m_nullHeardFrames = 0;
    m_lastHeard = 0;
    m_drainReported = false;
    m_dryAtMs = -1;
    m_peaks.clear();
    openDevice();
    m_running = true;
    m_nullTickNs = m_clock.nsecsElapsed();
    m_lastPumpNs = m_nullTickNs;
    // The output gets its first samples now rather than a pump period later; a source with nothing yet is
    // found drained by the timer, never inside this call.
    if (m_sink) {
        pumpDevice();
    } else {
        pull(nullRoomFrames());
    }
    startTimer();
}

void PcmPlayback::startTimer() {
    // The null output's slack is half its buffer: its timer may fire late to share a wake-up.
    m_timer->setTimerType(m_sink ? Qt::PreciseTimer : Qt::CoarseTimer);
    m_timer->start(m_sink ? kDevicePumpIntervalMs : kNullPumpIntervalMs);
    if (m_sink) {
        stopRidingAlong();
    } else {
        rideAlong();
    }
}

void PcmPlayback::rideAlong() {
    auto* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || m_rideAlong) {
        return;
    }
    // aboutToBlock comes when the event loop has done its work and is about to wait: the thread is awake.
    m_rideAlong = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
        if (m_running && !m_sink && m_clock.nsecsElapsed() - m_lastPumpNs >= kNullRideAlongMs * 1000000LL) {
            pump();
            if (m_running && !m_sink) {
                m_timer->start(kNullPumpIntervalMs);
            }
        }
    });
}

void PcmPlayback::stopRidingAlong() {
    if (m_rideAlong) {
        QObject::disconnect(m_rideAlong);
        m_rideAlong = {};
    }
}

void PcmPlayback::halt() {
    if (!m_running) {
        return;
    }
    m_lastHeard = heardFrames();
    m_running = false;
    m_timer->stop();
    stopRidingAlong();
    closeDevice();
    m_peaks.clear();
}

bool PcmPlayback::openDevice() {
    MediaEngine* media = m_control.mediaEngine();
    if (!media) {
        return false;
    }
    m_sink = media->openPcmSink(m_sampleRate,
                                static_cast<qint64>(m_sampleRate) * kFrameBytes * kDeviceBufferMs / 1000);
    return m_sink != nullptr;
}

void PcmPlayback::closeDevice() {
    m_sink.reset();
}

std::int64_t PcmPlayback::bufferedFrames() const {
    if (!m_sink) {
        return m_handedFrames - nullHeardFramesNow();
    }
    const qint64 buffered = m_sink->bufferSize() - m_sink->bytesFree();
    return std::max<qint64>(0, buffered) / kFrameBytes;
}

std::int64_t PcmPlayback::nullHeardFramesNow() const {
    const qint64 sinceTickNs = m_clock.nsecsElapsed() - m_nullTickNs;
    const auto played = static_cast<std::int64_t>(static_cast<double>(sinceTickNs) * m_sampleRate / 1e9);
    // Once it has played all it was handed it waits, silent, for more: an underrun loses no sound.
    return std::min(m_handedFrames, m_nullHeardFrames + std::max<std::int64_t>(0, played));
}

void PcmPlayback::settleNullClock() {
    m_nullHeardFrames = nullHeardFramesNow();
    m_nullTickNs = m_clock.nsecsElapsed();
}

std::size_t PcmPlayback::nullRoomFrames() const {
    const std::int64_t capacity = static_cast<std::int64_t>(m_sampleRate) * kNullBufferMs / 1000;
    return static_cast<std::size_t>(std::max<std::int64_t>(0, capacity - bufferedFrames()));
}

std::int64_t PcmPlayback::heardFrames() const {
    if (!m_running) {
        return m_lastHeard;
    }
    std::int64_t heard = 0;
    if (!m_sink) {
        heard = nullHeardFramesNow();
    } else {
        // What the server has taken from the stream, and, finer, what the sink reports as played (the
        // server's own latency taken off); the latter only once it has timing to go on.
        heard = m_handedFrames - bufferedFrames();
        if (const qint64 playedUs = m_sink->processedUSecs(); playedUs > 0) {
            heard = std::min<std::int64_t>(heard, playedUs * m_sampleRate / 1000000);
        }
    }
    m_lastHeard = std::max(m_lastHeard, heard);
    return m_lastHeard;
}

void PcmPlayback::pump() {
    if (!m_running) {
        return;
    }
    m_lastPumpNs = m_clock.nsecsElapsed();
    if (m_sink && m_sink->hasFailed()) {
        // The device went away: go on against the clock from what was heard, as a machine without one.
        m_nullHeardFrames = heardFrames();
        m_handedFrames = m_nullHeardFrames;
        closeDevice();
        m_nullTickNs = m_clock.nsecsElapsed();
        startTimer();
    }
    if (m_sink) {
        pumpDevice();
    } else {
        pumpNull();
    }
    if (!m_running) {
        return;
    }
    const std::int64_t keepFrom = heardFrames() - m_sampleRate / 5;
    while (!m_peaks.empty() && m_peaks.front().endFrame < keepFrom) {
        m_peaks.pop_front();
    }
}

void PcmPlayback::pumpDevice() {
    const std::size_t room = static_cast<std::size_t>(std::max<qint64>(0, m_sink->bytesFree()) / kFrameBytes);
    std::size_t pulled = 0;
    if (room > 0) {
        pulled = pull(room);
        if (pulled > 0) {
            m_sink->write(reinterpret_cast<const char*>(m_mixed.data()),
                          static_cast<qint64>(pulled) * kFrameBytes);
        }
    }
    if (room > 0 || pulled > 0) {
        checkDrained(pulled);
    }
}

void PcmPlayback::pumpNull() {
    // What it played up to now is counted before more comes, so that sound handed after an underrun is
    // played from now on, not from when the underrun began.
    settleNullClock();
    const std::size_t room = nullRoomFrames();
    const std::size_t pulled = room > 0 ? pull(room) : 0;
    if (room > 0 || pulled > 0) {
        checkDrained(pulled);
    }
}

std::size_t PcmPlayback::pull(std::size_t maxFrames) {
    m_mixed.resize(maxFrames * kOutputChannels);
    if (!m_callbacks.read) {
        return 0;
    }
    const std::size_t blockFrames =
        static_cast<std::size_t>(std::max(64, m_sampleRate / kPeakBlocksPerSecond));
    const float gainLeft = static_cast<float>(m_volume * (m_pan > 0 ? 1 - m_pan : 1));
    const float gainRight = static_cast<float>(m_volume * (m_pan < 0 ? 1 + m_pan : 1));
    std::size_t total = 0;
    while (total < maxFrames) {
        const std::size_t want = std::min(blockFrames, maxFrames - total);
        m_input.resize(want * static_cast<std::size_t>(m_channels));
        const std::size_t got = std::min(want, m_callbacks.read(m_input.data(), want));
        if (got == 0) {
            break;
        }
        std::int16_t* out = m_mixed.data() + total * kOutputChannels;
        const BlockPeaks peaks = m_channels == 2 ? mixBlock<2>(m_input.data(), out, got, gainLeft, gainRight)
                                                 : mixBlock<1>(m_input.data(), out, got, gainLeft, gainRight);
        total += got;
        m_handedFrames += static_cast<std::int64_t>(got);
        m_peaks.push_back({m_handedFrames, level(peaks.left), level(peaks.right)});
        if (got < want) {
            break;
        }
    }
    return total;
}

void PcmPlayback::checkDrained(std::size_t pulled) {
    if (pulled > 0) {
        m_drainReported = false;
        m_dryAtMs = -1;
        return;
    }
    if (m_drainReported) {
        return;
    }
    const std::int64_t buffered = bufferedFrames();
    const qint64 nowMs = m_clock.elapsed();
    if (m_dryAtMs < 0) {
        m_dryAtMs = nowMs + buffered * 1000 / std::max(1, m_sampleRate) + kDrainGraceMs;
    }
    const bool empty = buffered == 0 || (m_sink && m_sink->isIdle()) || nowMs > m_dryAtMs;
    if (!empty) {
        return;
    }
    m_drainReported = true;
    if (m_sink) {
        // Everything has been heard: the position is all that was handed over.
        m_lastHeard = std::max(m_lastHeard, m_handedFrames);
    }
    if (auto drained = m_callbacks.onDrained) {
        drained();
    }
}

PcmPlayback::Peak PcmPlayback::peakAtHeard() const {
    if (!m_running || m_peaks.empty()) {
        return {};
    }
    const std::int64_t heard = heardFrames();
    // The block holding the frame heard last, and the one before it.
    auto it =
        std::lower_bound(m_peaks.begin(), m_peaks.end(), heard,
                         [](const PeakBlock& block, std::int64_t frame) { return block.endFrame < frame; });
    if (it == m_peaks.end()) {
        --it;
    }
    Peak peak{it->left, it->right};
    if (it != m_peaks.begin()) {
        --it;
        peak.left = std::max<double>(peak.left, it->left);
        peak.right = std::max<double>(peak.right, it->right);
    }
    return peak;
}

} // namespace qtplatform
