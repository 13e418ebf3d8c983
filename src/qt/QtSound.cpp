/*
 * Plays an MP3 from a URL while it is still downloading. Bytes move from the reply into m_pending
 * and on to the decoder; the decoded PCM gathers in m_pcm, from which the output reads through
 * readPcm(). Decoding runs in short slices on the event loop and fetches more bytes when it runs
 * short, so at most kMaxUndecodedBytes wait in between. A cut download is asked for again from the
 * last byte received, after a growing wait. stream() is told of new audio, the end and failures,
 * and load() starts by emptying everything through close().
 */
#include "qt/QtSound.h"

#include "qt/HeapTrim.h"
#include "qt/MediaEngine.h"
#include "qt/SongSource.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace qtplatform {

using platform::PlaybackPhase;

namespace {

// The most the decoder holds the event thread in one go; it carries on from the event loop.
constexpr qint64 kDecodeSliceNs = 2'000'000;

// The waits before asking again for the rest of a cut download: the same back-off as the hosts' probe.
constexpr int kResumeDelaysMs[] = {1000, 2000, 4000, 8000, 15000};

// Attempts past the table keep its last wait: attempt 0 gives 1000 ms, attempt 3 gives 8000 ms,
// attempt 4 and later 15000 ms.
int resumeDelayMs(int attempt) {
    const int last = static_cast<int>(std::size(kResumeDelaysMs)) - 1;
    return kResumeDelaysMs[std::clamp(attempt, 0, last)];
}

bool isHttpUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

} // namespace

QtSound::QtSound(SongSource& songs, QtSoundControl& control, std::weak_ptr<LiveSounds> live)
    : m_songs(songs), m_control(control), m_live(std::move(live)), m_playback(control),
      m_context(std::make_unique<QObject>()), m_decodeTimer(std::make_unique<QTimer>()),
      m_resumeTimer(std::make_unique<QTimer>()) {
    // Single-shot with no interval: one slice runs when the event loop is next free, and other
    // events get their turn before decodeSlice() arms the timer again.
    m_decodeTimer->setSingleShot(true);
    m_decodeTimer->setInterval(0);
    QObject::connect(m_decodeTimer.get(), &QTimer::timeout, m_context.get(), [this] { decodeSlice(); });
    m_resumeTimer->setSingleShot(true);
    QObject::connect(m_resumeTimer.get(), &QTimer::timeout, m_context.get(), [this] { startDownload(); });
    // The flag given to ranDry() tells whether the output has taken every frame decoded so far.
    m_playback.setCallbacks({
        .read = [this](std::int16_t* out, std::size_t maxFrames) { return readPcm(out, maxFrames); },
        .onDrained = [this] { stream().ranDry(m_cursorFrame >= m_pcm.frames()); },
        .onSwitchedOff = [this] { stop(); },
    });
    if (auto sounds = m_live.lock()) {
        sounds->push_back(this);
    }
}

QtSound::~QtSound() {
    // Cleared first, so that nothing close() sets off reaches the listener of a sound being
    // destroyed.
    setEvents({});
    close();
    if (auto sounds = m_live.lock()) {
        sounds->erase(std::remove(sounds->begin(), sounds->end(), this), sounds->end());
    }
}

void QtSound::load(const std::string& url, int startBufferMs) {
    close();
    if (url.empty()) {
        return;
    }
    // fail() does nothing while url() is empty, so the source must begin before the first check
    // that can fail.
    beginSource(url);
    m_failedUnanswered = false;
    const QUrl source(QString::fromStdString(url));
    if (!isHttpUrl(source)) {
        fail("only http and https sources play: " + url);
        return;
    }
    MediaEngine* engine = m_control.mediaEngine();
    if (!engine) {
        fail("no MP3 decoder: the media module did not load");
        return;
    }
    m_decoder = engine->createMp3Decoder();
    if (!m_decoder->error().empty()) {
        fail(m_decoder->error());
        return;
    }
    // startDownload() has already reported its own failure.
    if (!startDownload()) {
        return;
    }
    stream().load(startBufferMs);
}

void QtSound::close() {
    // Once m_reply is null, the download handlers return early and cannot refill the state emptied
    // below.
    cancelDownload();
    m_resumeTimer->stop();
    m_resumeFrom = 0;
    m_skipBytes = 0;
    m_resumeAttempt = 0;
    m_decodeTimer->stop();
    endSource();
    m_pending.clear();
    m_pendingBytes = 0;
    m_replyFinished = false;
    m_decoder.reset();
    releaseSong();
    m_bytesDecoded = 0;
    m_downloadDone = false;
    m_decodeDone = false;
    // Zero means that no frame has been decoded: framesToMs() then gives 0, and the next first
    // frame sets the rate.
    m_sampleRate = 0;
    m_baseFrame = 0;
    m_cursorFrame = 0;
}

// A song's PCM is megabytes in blocks that the heap keeps, between what stays, unless it is trimmed.
void QtSound::releaseSong() {
    if (m_pcm.frames() == 0) {
        return;
    }
    m_pcm.clear();
    HeapTrim::soon();
}

// The output counts from where it was started: a base of 441000 frames and 44100 heard, at 44100
// Hz, give 11000 ms.
int QtSound::heardMs() const {
    return framesToMs(m_baseFrame + m_playback.heardFrames());
}

int QtSound::decodedMs() const {
    return framesToMs(static_cast<std::int64_t>(m_pcm.frames()));
}

double QtSound::peakLeft() const {
    return phase() == PlaybackPhase::Playing ? m_playback.peakLeft() : 0;
}

double QtSound::peakRight() const {
    return phase() == PlaybackPhase::Playing ? m_playback.peakRight() : 0;
}

bool QtSound::startDownload() {
    // Serves the first request and every resume: the offset is simply what has been received so
    // far.
    m_resumeFrom = bytesLoaded();
    m_skipBytes = 0;
    m_replyFinished = false;
    m_reply = m_songs.get(QUrl(QString::fromStdString(url())), static_cast<qint64>(m_resumeFrom),
                          {
                              .headers = [this] { onHeaders(); },
                              .bytesArrived = [this] { takeDownloadedBytes(); },
                              .bodySize =
                                  [this](qint64 total) {
                                      // A partial answer counts the rest of the file only.
                                      const bool partial = m_reply && m_reply->httpStatus() == 206;
                                      // Resumed at byte 3000000 with 2000000 to come, a 206 gives
                                      // 5000000; a 200 reports the whole 5000000 itself, so
                                      // nothing is added.
                                      setBytesTotal((partial ? m_resumeFrom : 0) + total);
                                  },
                              .finished = [this] { onDownloadFinished(); },
                          });
    if (!m_reply) {
        fail(m_songs.whyNot());
        return false;
    }
    return true;
}

void QtSound::onHeaders() {
    if (m_reply && m_resumeFrom > 0 && m_reply->httpStatus() == 200) {
        // The host ignored the range: the whole file again, of which the first part is already here.
        m_skipBytes = m_resumeFrom;
    }
    if (m_reply && m_reply->httpStatus() >= 400) {
        // The error page is not fed to the decoder; the failure is reported when the download ends.
        m_reply->ignoreBody();
    }
}

// What is left in the reply stays there while the decoder is behind; the decoder comes back for it.
void QtSound::takeDownloadedBytes() {
    if (!m_reply) {
        return;
    }
    const int status = m_reply->httpStatus();
    if (isRangePastTheEnd(status)) {
        // Its body is the host's note, not audio.
        m_reply->discardBody();
        completeDownloadOnceTaken();
        return;
    }
    if (status >= 400) {
        return;
    }
    while (m_pendingBytes < kMaxUndecodedBytes && m_reply->bytesAvailable() > 0) {
        QByteArray bytes = m_reply->read(kMaxUndecodedBytes - m_pendingBytes);
        if (bytes.isEmpty()) {
            break;
        }
        // The repeated part may span several reads; it is dropped without being counted in
        // bytesLoaded() again.
        if (m_skipBytes > 0) {
            const qsizetype skipped = std::min<qsizetype>(bytes.size(), static_cast<qsizetype>(m_skipBytes));
            bytes.remove(0, skipped);
            m_skipBytes -= skipped;
            if (bytes.isEmpty()) {
                continue;
            }
        }
        // Only new bytes reset the back-off, so the waits keep growing for a host that resends the
        // known part and breaks off.
        m_resumeAttempt = 0;
        setBytesLoaded(bytesLoaded() + bytes.size());
        m_pendingBytes += bytes.size();
        m_pending.push_back(std::move(bytes));
    }
    if (!m_pending.empty()) {
        scheduleDecode();
    }
    completeDownloadOnceTaken();
}

// A range asked for past the end: what arrived was the whole file after all.
bool QtSound::isRangePastTheEnd(int status) const {
    return m_resumeFrom > 0 && status == 416;
}

void QtSound::onDownloadFinished() {
    if (!m_reply) {
        return;
    }
    const int status = m_reply->httpStatus();
    if (status >= 400 && !isRangePastTheEnd(status)) {
        fail("HTTP " + std::to_string(status) + " for " + url());
        return;
    }
    // Set before the last take, because the download completes only once this is true. If
    // m_pending is full, bytes stay in the reply and a later take from decodeSlice() completes it.
    m_replyFinished = true;
    takeDownloadedBytes();
}

void QtSound::completeDownloadOnceTaken() {
    if (!m_reply || !m_replyFinished || m_reply->bytesAvailable() > 0) {
        return;
    }
    const int status = m_reply->httpStatus();
    const bool nothingLeft = isRangePastTheEnd(status);
    const bool cut = m_reply->failed() && !nothingLeft;
    if (cut && bytesLoaded() == 0) {
        // A status of 0 stands for no HTTP answer at all, as opposed to an answer cut before its
        // first byte.
        m_failedUnanswered = status == 0;
        fail(m_reply->errorString().toStdString());
        return;
    }
    // A download cut before the end is asked again for the rest; meanwhile what arrived plays, and then
    // the sound waits in Loading as it does for any download still arriving.
    if (cut && (bytesTotal() == 0 || bytesLoaded() < bytesTotal())) {
        // An unknown total (0) leads here too: if the file was in fact whole, the host answers 416
        // and the download completes that way.
        scheduleResume();
        return;
    }
    // The end is declared explicitly for a cut reply whose announced bytes had all come, for a
    // 416, and for a total that was missing or too small.
    if (cut || nothingLeft || bytesTotal() < bytesLoaded()) {
        allBytesArrived();
    }
    cancelDownload();
    m_downloadDone = true;
    // Needed even with nothing pending: it is decodeSlice() that sees m_downloadDone and finishes
    // the decoder.
    scheduleDecode();
}

void QtSound::scheduleResume() {
    cancelDownload();
    m_resumeTimer->start(resumeDelayMs(m_resumeAttempt++));
}

void QtSound::cancelDownload() {
    if (!m_reply) {
        return;
    }
    m_reply.reset();
}

void QtSound::scheduleDecode() {
    if (!m_decodeTimer->isActive()) {
        m_decodeTimer->start();
    }
}

void QtSound::decodeSlice() {
    if (!m_decoder || m_decodeDone) {
        return;
    }
    const std::size_t framesBefore = m_pcm.frames();
    // Calls made during the slice can end in a change of source; a different generation afterwards
    // means that the state belongs to another one and must be left alone.
    const std::uint64_t generation = sourceGeneration();
    QElapsedTimer slice;
    slice.start();
    bool waiting = false;
    // The time is checked between steps, so a slice can overrun by the step it is in.
    while (!waiting && slice.nsecsElapsed() < kDecodeSliceNs) {
        const std::int16_t* samples = nullptr;
        std::size_t frames = 0;
        switch (m_decoder->decodeFrame(samples, frames)) {
        case Mp3Decoder::Result::Frame:
            // The first frame's rate is used for every conversion between frames and time in this
            // sound.
            if (m_sampleRate == 0) {
                m_sampleRate = m_decoder->sampleRate();
            }
            m_pcm.append(samples, frames);
            if (decodedMs() >= kMaxLengthMs) {
                // Long enough: the rest is left unfetched and the sound ends here.
                endWithWhatIsDecoded();
                waiting = true;
            }
            break;
        case Mp3Decoder::Result::Error:
            if (m_pcm.frames() == 0) {
                fail(m_decoder->error());
                return;
            }
            // Damage after some audio: what came before it plays, as from a truncated file.
            endWithWhatIsDecoded();
            waiting = true;
            break;
        case Mp3Decoder::Result::NeedMore:
            // No further arrival may be signalled for bytes left in the reply, above all once it
            // has finished; without this take decoding would stop short.
            if (m_pending.empty()) {
                takeDownloadedBytes();
                if (generation != sourceGeneration() || phase() == PlaybackPhase::Failed) {
                    return;
                }
            }
            if (!m_pending.empty()) {
                const QByteArray bytes = std::move(m_pending.front());
                m_pending.pop_front();
                m_pendingBytes -= bytes.size();
                m_bytesDecoded += bytes.size();
                m_decoder->feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
                // Keeps a long body that is not MP3 from being fetched to its end; the limit no
                // longer applies once a frame is decoded.
                if (m_pcm.frames() == 0 && m_bytesDecoded > kMaxBytesBeforeAudio) {
                    fail("no MP3 audio in the first " + std::to_string(kMaxBytesBeforeAudio) + " bytes of " +
                         url());
                    return;
                }
            } else {
                // Without m_downloadDone this is only a pause: the slice ends without arming the
                // timer, and the next bytes taken arm it.
                if (m_downloadDone) {
                    m_decoder->finish();
                    finishDecoding();
                }
                waiting = true;
            }
            break;
        }
        if (generation != sourceGeneration() || phase() == PlaybackPhase::Failed) {
            return;
        }
    }
    // finishDecoding() has already made the reports below and released the decoder, which must not
    // be used here any more.
    if (m_decodeDone) {
        return;
    }
    if (!waiting) {
        scheduleDecode();
    }
    if (m_pcm.frames() != framesBefore) {
        // An ID3v2 tag normally stands at the start of the file and can be reported early;
        // otherwise the tags wait for finishDecoding(), since an ID3v1 tag stands at the end.
        if (m_decoder->hasId3v2()) {
            reportTags();
        }
        stream().audioArrived(decodedMs());
    }
}

// Makes the last decoded frame the end of the sound. The download is dropped and declared complete
// first, so that nothing waits for the missing rest.
void QtSound::endWithWhatIsDecoded() {
    cancelDownload();
    m_pending.clear();
    m_pendingBytes = 0;
    m_downloadDone = true;
    allBytesArrived();
    finishDecoding();
}

void QtSound::finishDecoding() {
    m_decodeDone = true;
    m_decodeTimer->stop();
    if (m_pcm.frames() == 0) {
        fail("no MP3 audio in " + url());
        return;
    }
    if (bytesTotal() == 0) {
        allBytesArrived();
    }
    // The tags are held by the decoder, so they are reported before it is released.
    reportTags();
    m_decoder.reset();
    stream().audioArrived(decodedMs());
    stream().allArrived();
}

void QtSound::reportTags() {
    if (!hasReportedTags() && m_decoder) {
        tagsRead(m_decoder->tags());
    }
}

void QtSound::startOutputAt(int fromMs) {
    // A start beyond the decoded audio is moved back to its end.
    m_baseFrame = std::min<std::int64_t>(msToFrames(fromMs), static_cast<std::int64_t>(m_pcm.frames()));
    // The cursor runs ahead as the output takes frames, while m_baseFrame stays put for heardMs()
    // to count from.
    m_cursorFrame = static_cast<std::size_t>(m_baseFrame);
    m_playback.start(m_sampleRate, PcmBuffer::kChannels);
}

void QtSound::fail(const std::string& error) {
    // Only a source's first failure is reported. What was decoded stays in m_pcm until close().
    if (url().empty() || phase() == PlaybackPhase::Failed) {
        return;
    }
    cancelDownload();
    m_decodeTimer->stop();
    m_pending.clear();
    m_pendingBytes = 0;
    stream().fail(error);
}

void QtSound::deliverLater(std::function<void()> event) {
    // The event runs after the current call has returned to the event loop, and is dropped if
    // m_context is destroyed before that.
    QMetaObject::invokeMethod(m_context.get(), std::move(event), Qt::QueuedConnection);
}

// Fewer frames than asked for, or none, means that the decoded audio ran out, not that the song is
// over: the cursor waits there for later frames.
std::size_t QtSound::readPcm(std::int16_t* out, std::size_t maxFrames) {
    const std::size_t copied = m_pcm.copy(m_cursorFrame, out, maxFrames);
    m_cursorFrame += copied;
    return copied;
}

int QtSound::framesToMs(std::int64_t frames) const {
    // The product needs 64 bits: ten minutes at 44100 Hz are 26460000 frames, and a thousand times
    // that overflows an int.
    return m_sampleRate > 0 ? static_cast<int>(frames * 1000 / m_sampleRate) : 0;
}

// At 44100 Hz, 1 ms is 44.1 frames: 45 frames read back as 1 ms, where 44 would read back as 0.
std::int64_t QtSound::msToFrames(int ms) const {
    // Rounded up, so that the position read back from the frame is the one asked for.
    return (static_cast<std::int64_t>(ms) * m_sampleRate + 999) / 1000;
}

} // namespace qtplatform
