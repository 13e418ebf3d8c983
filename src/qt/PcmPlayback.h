#pragma once

#include "qt/PcmDeviceSink.h"
#include "qt/QtSoundControl.h"

#include <QElapsedTimer>
#include <QObject>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace qtplatform {

// The way out for decoded sound, shared by every player of the Qt platform (streamed MP3s, the sound of
// live streams): it pulls interleaved 16-bit PCM from its owner, applies volume and pan, measures the left
// and right peaks of what it hands over, and plays it on the default audio device through the media module's
// PCM sink in push mode (the module is loaded on the first start()). Where the machine has no audio device,
// the sink fails, or the media module is missing, a null output consumes the samples against the clock
// instead, so position, peaks and the drained notice behave the same either way.
//
// Contract:
// - Everything runs on the event thread. A timer pulls from `read` while the output runs, every 10 ms into
//   a device and at least every 100 ms into the null output (which is also topped up when the thread is
//   awake for other work, every 50 ms at most); each holds at most kDeviceBufferMs of mixed sound, which
//   is also how late a volume or pan change is heard. The null output plays what it holds against the
//   clock, as a device does, so its position and peaks move on between its pulls.
// - start() opens the output for PCM of that rate and channel count (1 or 2) and restarts the frame counts at
//   0; halt() stops it at once and drops what the device still held. Neither calls back.
// - heardFrames() counts the frames heard since start(): handed over less what the device still holds.
// - onDrained runs (from the timer) when `read` gave nothing and everything handed over has been heard; the
//   owner decides whether that is the end or an underrun. It runs again only after more frames were read.
// - The playback registers with the app-wide sound switch for its whole life: stopAllSound() halts it and
//   then runs onSwitchedOff, so the owner can update its own state (without calling into the logic).
class PcmPlayback {
public:
    static constexpr int kDeviceBufferMs = 200;

    struct Callbacks {
        // Fills `out` with up to maxFrames frames (channels() samples each) following the previous read;
        // returns how many it gave, 0 when none is available now.
        std::function<std::size_t(std::int16_t* out, std::size_t maxFrames)> read;
        std::function<void()> onDrained;
        std::function<void()> onSwitchedOff;
    };

    explicit PcmPlayback(QtSoundControl& control);
    ~PcmPlayback();
    PcmPlayback(const PcmPlayback&) = delete;
    PcmPlayback& operator=(const PcmPlayback&) = delete;

    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    void start(int sampleRate, int channels);
    void halt();
    bool isRunning() const { return m_running; }
    // Whether the sound goes to an audio device (false: the null output).
    bool usesDevice() const { return m_sink != nullptr; }

    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    std::int64_t heardFrames() const;
    std::int64_t handedFrames() const { return m_handedFrames; }

    // 0 to 1 and -1 (full left) to 1 (full right), clamped. Pan is a balance: the far side is turned down.
    void setVolume(double volume);
    double volume() const { return m_volume; }
    void setPan(double pan);
    double pan() const { return m_pan; }
    // Peak level (0 to 1) of the mixed samples being heard now; 0 when the output does not run.
    double peakLeft() const { return peakAtHeard().left; }
    double peakRight() const { return peakAtHeard().right; }

private:
    struct PeakBlock {
        std::int64_t endFrame; // handed-frame count after the block
        float left;
        float right;
    };
    struct Peak {
        double left = 0;
        double right = 0;
    };

    bool openDevice();
    void closeDevice();
    void pump();
    void pumpDevice();
    void pumpNull();
    // Reads, mixes and records the peaks of up to maxFrames frames into m_mixed; returns the count.
    std::size_t pull(std::size_t maxFrames);
    void startTimer();
    void rideAlong();
    void stopRidingAlong();
    // What the device, or the null output, holds and has not played yet.
    std::int64_t bufferedFrames() const;
    // The null output's play position now: it plays what it holds in real time.
    std::int64_t nullHeardFramesNow() const;
    // Fixes the null output's play position at now, the start of its next stretch.
    void settleNullClock();
    std::size_t nullRoomFrames() const;
    void checkDrained(std::size_t pulled);
    Peak peakAtHeard() const;

    QtSoundControl& m_control;
    Callbacks m_callbacks;
    QtSoundControl::Registration m_registration;
    std::unique_ptr<QTimer> m_timer;
    QMetaObject::Connection m_rideAlong;
    qint64 m_lastPumpNs = 0;
    std::unique_ptr<PcmDeviceSink> m_sink;
    QElapsedTimer m_clock;
    // The null output had played m_nullHeardFrames at m_nullTickNs.
    qint64 m_nullTickNs = 0;
    bool m_running = false;
    bool m_drainReported = false;
    qint64 m_dryAtMs = -1;
    int m_sampleRate = 0;
    int m_channels = 2;
    double m_volume = 1;
    double m_pan = 0;
    std::int64_t m_handedFrames = 0;
    std::int64_t m_nullHeardFrames = 0;
    mutable std::int64_t m_lastHeard = 0;
    std::vector<std::int16_t> m_input;
    std::vector<std::int16_t> m_mixed;
    std::deque<PeakBlock> m_peaks;
};

} // namespace qtplatform
