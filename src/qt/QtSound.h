#pragma once

#include "platform/PlaybackState.h"
#include "platform/Sound.h"
#include "platform/StreamedSound.h"
#include "qt/Mp3Decoder.h"
#include "qt/PcmBuffer.h"
#include "qt/PcmPlayback.h"
#include "qt/QtSoundControl.h"
#include "qt/SongSource.h"

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QObject;
class QTimer;

namespace qtplatform {

// A remote MP3 streamed on Qt: the download comes from the network module as it arrives, is decoded by the
// media module's Mp3Decoder in slices of at most a few milliseconds of the event thread, kept as PCM in
// memory (so any position received so far can be played again) and played through a PcmPlayback.
//
// The start buffer, the wait and the end are the platform's StreamedSound, fed with the decoded length and
// the output's draining; events are posted to the event loop with the source's generation,
// so none runs inside a call of the logic and none of an earlier source (or after close()) is delivered.
class QtSound : public platform::StreamedSound {
public:
    // A source that decodes to more than this much audio ends there, as a truncated file does.
    static constexpr int kMaxLengthMs = 15 * 60 * 1000;
    // A body that yields no audio in this many bytes is not MP3 (a large cover picture in the ID3v2 tag
    // comes before the first frame, so the margin is wide).
    static constexpr std::int64_t kMaxBytesBeforeAudio = 4 * 1024 * 1024;
    // The most bytes taken from the download and not yet decoded: the download goes only as fast as the
    // decoder, so a source far longer than kMaxLengthMs is fetched no further than that.
    static constexpr std::int64_t kMaxUndecodedBytes = 512 * 1024;

    // The sounds of one factory that are alive, in the order they were made.
    using LiveSounds = std::vector<const QtSound*>;

    // Registers in `live` (when given) for as long as it lives.
    QtSound(SongSource& songs, QtSoundControl& control, std::weak_ptr<LiveSounds> live = {});
    ~QtSound() override;
    QtSound(const QtSound&) = delete;
    QtSound& operator=(const QtSound&) = delete;

    void load(const std::string& url, int startBufferMs) override;
    void close() override;

    double peakLeft() const override;
    double peakRight() const override;
    void setVolume(double volume) override { m_playback.setVolume(volume); }
    double volume() const override { return m_playback.volume(); }
    void setPan(double pan) override { m_playback.setPan(pan); }
    double pan() const override { return m_playback.pan(); }
    bool failedUnanswered() const override { return m_failedUnanswered; }

    // For benchmarks and tests: frames handed to the output since the last start of playback, and whether
    // they go to an audio device.
    std::int64_t framesHandedToOutput() const { return m_playback.handedFrames(); }
    bool playsOnDevice() const { return m_playback.usesDevice(); }

protected:
    void startOutputAt(int fromMs) override;
    void haltOutput() override { m_playback.halt(); }
    int heardMs() const override;
    void deliverLater(std::function<void()> event) override;

private:
    // False when no download could be made; the sound has failed then.
    bool startDownload();
    void scheduleResume();
    bool isRangePastTheEnd(int status) const;
    void onHeaders();
    void takeDownloadedBytes();
    void onDownloadFinished();
    void completeDownloadOnceTaken();
    void cancelDownload();
    // Lets go of the decoded song, and has the heap hand its pages back soon.
    void releaseSong();
    void scheduleDecode();
    void decodeSlice();
    void finishDecoding();
    // The file is what has been decoded so far: nothing more is fetched.
    void endWithWhatIsDecoded();
    // The length of the audio decoded so far.
    int decodedMs() const;
    void reportTags();
    void fail(const std::string& error);
    std::size_t readPcm(std::int16_t* out, std::size_t maxFrames);
    int framesToMs(std::int64_t frames) const;
    std::int64_t msToFrames(int ms) const;

    SongSource& m_songs;
    QtSoundControl& m_control;
    std::weak_ptr<LiveSounds> m_live;
    PcmPlayback m_playback;

    std::unique_ptr<SongDownload> m_reply;
    std::deque<QByteArray> m_pending;
    std::int64_t m_pendingBytes = 0;
    bool m_replyFinished = false;
    std::int64_t m_bytesDecoded = 0;
    bool m_downloadDone = false;
    bool m_failedUnanswered = false;
    // A download cut before the end is asked again from the byte it reached. The reply under way asked
    // from m_resumeFrom; a host that ignored the range sends the whole file, whose first m_skipBytes are
    // already here.
    std::int64_t m_resumeFrom = 0;
    std::int64_t m_skipBytes = 0;
    int m_resumeAttempt = 0;
    bool m_decodeDone = false;

    std::unique_ptr<Mp3Decoder> m_decoder;
    PcmBuffer m_pcm;
    int m_sampleRate = 0;
    std::int64_t m_baseFrame = 0;
    std::size_t m_cursorFrame = 0;

    // Posted events and the decode timer are delivered through this object: destroying it drops them.
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<QTimer> m_decodeTimer;
    std::unique_ptr<QTimer> m_resumeTimer;
};

} // namespace qtplatform
