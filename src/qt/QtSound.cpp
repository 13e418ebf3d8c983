#include "qt/QtSound.h"

#include "qt/ReplyReadBuffer.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace qtplatform {

using platform::PlaybackPhase;

namespace {

// The most the decoder holds the event thread in one go; it carries on from the event loop.
constexpr qint64 kDecodeSliceNs = 2'000'000;

bool isHttpUrl(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

int httpStatus(QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

void QtSound::ReplyDeleter::operator()(QNetworkReply* reply) const {
    // Queued rather than deleteLater(), which never comes inside a nested processEvents(); the reply may be
    // inside one of its own signals now.
    QMetaObject::invokeMethod(
        reply, [reply] { delete reply; }, Qt::QueuedConnection);
}

QtSound::QtSound(QNetworkAccessManager& network, QtSoundControl& control, std::weak_ptr<LiveSounds> live)
    : m_network(network), m_live(std::move(live)), m_playback(control),
      m_context(std::make_unique<QObject>()), m_decodeTimer(std::make_unique<QTimer>()) {
    m_decodeTimer->setSingleShot(true);
    m_decodeTimer->setInterval(0);
    QObject::connect(m_decodeTimer.get(), &QTimer::timeout, m_context.get(), [this] { decodeSlice(); });
    m_playback.setCallbacks({
        .read = [this](std::int16_t* out, std::size_t maxFrames) { return readPcm(out, maxFrames); },
        .onDrained = [this] { onDrained(); },
        .onSwitchedOff = [this] { stop(); },
    });
    if (auto sounds = m_live.lock()) {
        sounds->push_back(this);
    }
}

QtSound::~QtSound() {
    m_events.setEvents({});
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
    m_url = url;
    m_startBufferMs = std::max(0, startBufferMs);
    m_state.load();
    // Downloading, not asked to play yet.
    m_state.pause();
    const QUrl source(QString::fromStdString(url));
    if (!isHttpUrl(source)) {
        fail("only http and https sources play: " + url);
        return;
    }
    m_decoder = std::make_unique<Mp3FeedDecoder>();
    if (!m_decoder->error().empty()) {
        fail(m_decoder->error());
        return;
    }
    startDownload();
    reportPhase();
}

void QtSound::play(int fromMs) {
    if (m_url.empty() || m_state.phase() == PlaybackPhase::Failed) {
        return;
    }
    int target = std::max(0, fromMs);
    if (fullyArrived()) {
        target = std::min(target, loadedMs());
    }
    m_playRequested = true;
    if (hasBufferFor(target)) {
        startPlayingAt(target);
    } else {
        enterLoading(target);
    }
    reportPhase();
}

void QtSound::stop() {
    const bool asked = m_playRequested;
    const int heardMs = positionMs();
    m_playRequested = false;
    m_playback.halt();
    switch (m_state.phase()) {
    case PlaybackPhase::Loading:
        if (!asked) {
            m_state.reset();
        } else {
            m_state.pause();
            m_state.loaded(loadedMs());
            m_state.setPosition(m_waitFromMs);
        }
        break;
    case PlaybackPhase::Playing:
        m_state.setPosition(heardMs);
        m_state.pause();
        break;
    default:
        break;
    }
    reportPhase();
}

void QtSound::close() {
    m_events.newSource();
    cancelDownload();
    m_decodeTimer->stop();
    m_playback.halt();
    m_pending.clear();
    m_pendingBytes = 0;
    m_replyFinished = false;
    m_decoder.reset();
    m_pcm.clear();
    m_url.clear();
    m_startBufferMs = 0;
    m_playRequested = false;
    m_waitFromMs = 0;
    m_bytesLoaded = 0;
    m_bytesTotal = 0;
    m_bytesDecoded = 0;
    m_downloadDone = false;
    m_decodeDone = false;
    m_tagsReported = false;
    m_tags = {};
    m_sampleRate = 0;
    m_baseFrame = 0;
    m_cursorFrame = 0;
    m_state.reset();
}

int QtSound::positionMs() const {
    const PlaybackPhase phase = m_state.phase();
    if (phase == PlaybackPhase::Loading && m_playRequested) {
        return m_waitFromMs;
    }
    // Also right after the sound switch halted the output, before stop() has run.
    if (phase == PlaybackPhase::Playing && m_sampleRate > 0) {
        return std::min(loadedMs(), framesToMs(m_baseFrame + m_playback.heardFrames()));
    }
    return m_state.positionMs();
}

int QtSound::loadedMs() const {
    return framesToMs(static_cast<std::int64_t>(m_pcm.frames()));
}

double QtSound::peakLeft() const {
    return m_state.phase() == PlaybackPhase::Playing ? m_playback.peakLeft() : 0;
}

double QtSound::peakRight() const {
    return m_state.phase() == PlaybackPhase::Playing ? m_playback.peakRight() : 0;
}

void QtSound::startDownload() {
    QNetworkRequest request(QUrl(QString::fromStdString(m_url)));
    m_reply.reset(m_network.get(request));
    QNetworkReply* reply = m_reply.get();
    reply->setReadBufferSize(kReplyReadBufferBytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, m_context.get(), [this] { onHeaders(); });
    QObject::connect(reply, &QNetworkReply::readyRead, m_context.get(), [this] { takeDownloadedBytes(); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, m_context.get(), [this](qint64, qint64 total) {
        if (total > 0) {
            m_bytesTotal = total;
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, m_context.get(), [this] { onDownloadFinished(); });
}

void QtSound::onHeaders() {
    if (m_reply && httpStatus(*m_reply) >= 400) {
        // The error page is not fed to the decoder; the failure is reported when the reply ends (aborting
        // a reply inside its own header signal confuses Qt Network).
        QObject::disconnect(m_reply.get(), &QNetworkReply::readyRead, m_context.get(), nullptr);
    }
}

// What is left in the reply stays there while the decoder is behind; the decoder comes back for it.
void QtSound::takeDownloadedBytes() {
    if (!m_reply || httpStatus(*m_reply) >= 400) {
        return;
    }
    while (m_pendingBytes < kMaxUndecodedBytes && m_reply->bytesAvailable() > 0) {
        QByteArray bytes = m_reply->read(kMaxUndecodedBytes - m_pendingBytes);
        if (bytes.isEmpty()) {
            break;
        }
        m_bytesLoaded += bytes.size();
        m_pendingBytes += bytes.size();
        m_pending.push_back(std::move(bytes));
    }
    if (!m_pending.empty()) {
        scheduleDecode();
    }
    completeDownloadOnceTaken();
}

void QtSound::onDownloadFinished() {
    if (!m_reply) {
        return;
    }
    if (const int status = httpStatus(*m_reply); status >= 400) {
        fail("HTTP " + std::to_string(status) + " for " + m_url);
        return;
    }
    m_replyFinished = true;
    takeDownloadedBytes();
}

void QtSound::completeDownloadOnceTaken() {
    if (!m_reply || !m_replyFinished || m_reply->bytesAvailable() > 0) {
        return;
    }
    const bool cut = m_reply->error() != QNetworkReply::NoError;
    if (cut && m_bytesLoaded == 0) {
        fail(m_reply->errorString().toStdString());
        return;
    }
    // A cut connection leaves a shorter file: what arrived is all there is.
    if (cut || m_bytesTotal < m_bytesLoaded) {
        m_bytesTotal = m_bytesLoaded;
    }
    cancelDownload();
    m_downloadDone = true;
    scheduleDecode();
}

void QtSound::cancelDownload() {
    if (!m_reply) {
        return;
    }
    QObject::disconnect(m_reply.get(), nullptr, m_context.get(), nullptr);
    if (m_reply->isRunning()) {
        m_reply->abort();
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
    const std::uint64_t generation = m_events.generation();
    QElapsedTimer slice;
    slice.start();
    bool waiting = false;
    while (!waiting && slice.nsecsElapsed() < kDecodeSliceNs) {
        const std::int16_t* samples = nullptr;
        std::size_t frames = 0;
        switch (m_decoder->decodeFrame(samples, frames)) {
        case Mp3FeedDecoder::Result::Frame:
            if (m_sampleRate == 0) {
                m_sampleRate = m_decoder->sampleRate();
            }
            m_pcm.append(samples, frames);
            if (loadedMs() >= kMaxLengthMs) {
                // Long enough: the rest is left unfetched and the sound ends here.
                cancelDownload();
                m_pending.clear();
                m_pendingBytes = 0;
                m_downloadDone = true;
                m_bytesTotal = m_bytesLoaded;
                finishDecoding();
                waiting = true;
            }
            break;
        case Mp3FeedDecoder::Result::Error:
            if (m_pcm.frames() == 0) {
                fail(m_decoder->error());
                return;
            }
            // Damage after some audio: what came before it plays, as from a truncated file.
            cancelDownload();
            m_pending.clear();
            m_pendingBytes = 0;
            m_downloadDone = true;
            m_bytesTotal = m_bytesLoaded;
            finishDecoding();
            waiting = true;
            break;
        case Mp3FeedDecoder::Result::NeedMore:
            if (m_pending.empty()) {
                takeDownloadedBytes();
                if (generation != m_events.generation() || m_state.phase() == PlaybackPhase::Failed) {
                    return;
                }
            }
            if (!m_pending.empty()) {
                const QByteArray bytes = std::move(m_pending.front());
                m_pending.pop_front();
                m_pendingBytes -= bytes.size();
                m_bytesDecoded += bytes.size();
                m_decoder->feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
                if (m_pcm.frames() == 0 && m_bytesDecoded > kMaxBytesBeforeAudio) {
                    fail("no MP3 audio in the first " + std::to_string(kMaxBytesBeforeAudio) + " bytes of " +
                         m_url);
                    return;
                }
            } else {
                if (m_downloadDone) {
                    m_decoder->finish();
                    finishDecoding();
                }
                waiting = true;
            }
            break;
        }
        if (generation != m_events.generation() || m_state.phase() == PlaybackPhase::Failed) {
            return;
        }
    }
    if (m_decodeDone) {
        return;
    }
    if (!waiting) {
        scheduleDecode();
    }
    if (m_pcm.frames() != framesBefore) {
        if (m_state.phase() != PlaybackPhase::Idle) {
            m_state.setLength(loadedMs());
        }
        if (m_decoder->hasId3v2()) {
            reportTags();
        }
        tryToStartPlaying();
        reportPhase();
    }
}

void QtSound::finishDecoding() {
    m_decodeDone = true;
    m_decodeTimer->stop();
    if (m_pcm.frames() == 0) {
        fail("no MP3 audio in " + m_url);
        return;
    }
    if (m_bytesTotal == 0) {
        m_bytesTotal = m_bytesLoaded;
    }
    if (m_state.phase() != PlaybackPhase::Idle) {
        m_state.setLength(loadedMs());
    }
    reportTags();
    m_decoder.reset();
    tryToStartPlaying();
    reportPhase();
}

void QtSound::reportTags() {
    if (m_tagsReported || !m_decoder) {
        return;
    }
    m_tagsReported = true;
    m_tags = m_decoder->tags();
    m_events.tagsRead(m_tags);
}

bool QtSound::hasBufferFor(int fromMs) const {
    if (m_pcm.frames() == 0) {
        return false;
    }
    return fullyArrived() || loadedMs() - fromMs >= std::max(1, m_startBufferMs);
}

void QtSound::startPlayingAt(int fromMs) {
    switch (m_state.phase()) {
    case PlaybackPhase::Loading:
        m_state.play();
        m_state.loaded(loadedMs());
        break;
    case PlaybackPhase::Idle:
        m_state.load();
        m_state.loaded(loadedMs());
        break;
    case PlaybackPhase::Paused:
    case PlaybackPhase::Ended:
        m_state.setLength(loadedMs());
        m_state.play();
        break;
    default:
        break;
    }
    m_state.setPosition(fromMs);
    m_baseFrame = std::min<std::int64_t>(msToFrames(fromMs), static_cast<std::int64_t>(m_pcm.frames()));
    m_cursorFrame = static_cast<std::size_t>(m_baseFrame);
    m_playback.start(m_sampleRate, PcmBuffer::kChannels);
}

void QtSound::enterLoading(int fromMs) {
    m_playback.halt();
    if (m_state.phase() != PlaybackPhase::Loading) {
        m_state.load();
    }
    m_state.play();
    m_state.setLength(loadedMs());
    m_waitFromMs = fromMs;
}

void QtSound::tryToStartPlaying() {
    if (m_state.phase() == PlaybackPhase::Loading && m_playRequested && hasBufferFor(m_waitFromMs)) {
        startPlayingAt(m_waitFromMs);
    }
}

void QtSound::onDrained() {
    if (m_state.phase() != PlaybackPhase::Playing) {
        return;
    }
    if (fullyArrived() && m_cursorFrame >= m_pcm.frames()) {
        m_playback.halt();
        m_playRequested = false;
        m_state.setPosition(loadedMs());
        m_state.end();
        m_events.ended();
    } else {
        // The sound caught up with the download: wait for another start buffer from here.
        enterLoading(positionMs());
    }
    reportPhase();
}

void QtSound::fail(const std::string& error) {
    if (m_url.empty() || m_state.phase() == PlaybackPhase::Failed) {
        return;
    }
    cancelDownload();
    m_decodeTimer->stop();
    m_pending.clear();
    m_pendingBytes = 0;
    m_playback.halt();
    m_playRequested = false;
    if (m_state.phase() == PlaybackPhase::Idle) {
        m_state.load();
    }
    m_state.fail();
    m_events.failed(error);
    reportPhase();
}

void QtSound::defer(std::function<void()> event) {
    QMetaObject::invokeMethod(m_context.get(), std::move(event), Qt::QueuedConnection);
}

std::size_t QtSound::readPcm(std::int16_t* out, std::size_t maxFrames) {
    const std::size_t copied = m_pcm.copy(m_cursorFrame, out, maxFrames);
    m_cursorFrame += copied;
    return copied;
}

int QtSound::framesToMs(std::int64_t frames) const {
    return m_sampleRate > 0 ? static_cast<int>(frames * 1000 / m_sampleRate) : 0;
}

std::int64_t QtSound::msToFrames(int ms) const {
    // Rounded up, so that the position read back from the frame is the one asked for.
    return (static_cast<std::int64_t>(ms) * m_sampleRate + 999) / 1000;
}

} // namespace qtplatform
