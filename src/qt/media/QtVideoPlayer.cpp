#include "qt/media/QtVideoPlayer.h"

#include "qt/QtPicture.h"
#include "qt/media/MediaFrameworkFilter.h"
#include "qt/media/VideoDownload.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QObject>
#include <QTemporaryFile>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace qtplatform {

using platform::VideoState;

// The newest picture the sink delivered and not yet taken. The sink may deliver on a streaming thread;
// pictures that arrive faster than the event loop takes them replace each other, so a busy event thread
// never falls behind the video.
struct QtVideoPlayer::FrameMailbox {
    std::mutex mutex;
    QVideoFrame latest;
    bool takePosted = false;
    // Set when the player lets its pipeline go; nothing is handed over after that.
    bool closed = false;
};

QtVideoPlayer::QtVideoPlayer(QtSoundControl& sound, QNetworkAccessManager& network, QString downloadFolder,
                             QObject* retired, std::function<void()> pipelineGone)
    : m_network(network), m_downloadFolder(std::move(downloadFolder)), m_retired(retired),
      m_pipelineGone(std::move(pipelineGone)), m_context(std::make_unique<QObject>()) {
    m_soundRegistration = sound.add([this] { stop(); });
}

QtVideoPlayer::~QtVideoPlayer() {
    m_events = {};
    stop();
    m_soundRegistration.reset();
}

void QtVideoPlayer::setSource(const std::string& url) {
    stop();
    if (url.empty()) {
        return;
    }
    m_source = url;
    m_playback.load();
    fetch();
}

void QtVideoPlayer::play() {
    const VideoState before = m_playback.phase();
    m_playback.play();
    if (!m_media) {
        return;
    }
    if (before == VideoState::Ended) {
        m_media->setPosition(0);
    }
    if (before == VideoState::Loading || before == VideoState::Paused || before == VideoState::Ended) {
        m_media->play();
    }
}

void QtVideoPlayer::pause() {
    const VideoState before = m_playback.phase();
    m_playback.pause();
    if (m_media && (before == VideoState::Loading || before == VideoState::Playing)) {
        m_media->pause();
    }
}

void QtVideoPlayer::seek(int positionMs) {
    m_playback.seek(positionMs);
    if (m_media && m_playback.isActive() && m_playback.pendingSeekMs() < 0 && m_playback.lengthMs() > 0) {
        m_media->setPosition(m_playback.positionMs());
    }
}

void QtVideoPlayer::setMuted(bool muted) {
    m_muted = muted;
    if (m_audio) {
        m_audio->setMuted(muted);
    }
}

void QtVideoPlayer::stop() {
    ++m_generation;
    m_download.reset();
    releasePipeline();
    m_source.clear();
    m_playback.reset();
    m_frame.reset();
}

bool QtVideoPlayer::isAudioOutputMuted() const {
    return m_audio && m_audio->isMuted();
}

void QtVideoPlayer::fetch() {
    m_download = std::make_unique<VideoDownload>(m_network, m_downloadFolder, kMaxVideoBytes);
    VideoDownload::Events events;
    events.onProgress = [this](double fraction) { onBuffering(static_cast<float>(fraction)); };
    events.onComplete = [this] { post([this] { playDownloaded(); }); };
    events.onFailed = [this](const std::string& error) { fail(error); };
    m_download->start(QUrl(QString::fromStdString(m_source)), std::move(events));
}

void QtVideoPlayer::playDownloaded() {
    std::unique_ptr<QTemporaryFile> file = m_download ? m_download->takeFile() : nullptr;
    m_download.reset();
    if (!file) {
        return;
    }
    // Whole on disk: the pipeline's own buffering, which Qt reports from 0 again, says nothing more.
    onBuffering(1.0F);
    buildPipeline();
    const QUrl local = QUrl::fromLocalFile(file->fileName());
    // The file is removed when the pipeline goes, however long that outlives this source.
    file.release()->setParent(m_media.get());
    m_media->setSource(local);
    if (m_playback.wantsPlay()) {
        m_media->play();
    } else {
        m_media->pause();
    }
}

void QtVideoPlayer::buildPipeline() {
    MediaFrameworkFilter::apply();
    m_mailbox = std::make_shared<FrameMailbox>();
    m_sink = std::make_unique<QVideoSink>();
    m_media = std::make_unique<QMediaPlayer>();
    // Without a device an audio output never starts; the video then plays silent instead.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        m_audio = std::make_unique<QAudioOutput>(QMediaDevices::defaultAudioOutput());
        m_audio->setMuted(m_muted);
        m_media->setAudioOutput(m_audio.get());
    }
    m_media->setVideoSink(m_sink.get());

    QMediaPlayer* media = m_media.get();
    QObject::connect(media, &QMediaPlayer::mediaStatusChanged, m_context.get(),
                     [this](QMediaPlayer::MediaStatus status) { onMediaStatus(status); });
    QObject::connect(media, &QMediaPlayer::durationChanged, m_context.get(),
                     [this](qint64 durationMs) { onDuration(durationMs); });
    QObject::connect(media, &QMediaPlayer::positionChanged, m_context.get(),
                     [this](qint64 positionMs) { onPosition(positionMs); });
    QObject::connect(media, &QMediaPlayer::errorOccurred, m_context.get(),
                     [this](QMediaPlayer::Error, const QString& message) {
                         fail(message.isEmpty() ? "the video cannot be played" : message.toStdString());
                     });

    // Direct: this runs on whichever thread the sink delivers on, and only hands the picture over. A released
    // pipeline lives on for a moment, so the mailbox is closed first; `context` is reached only under the
    // mailbox's lock while it is open, which the player's release takes before the context can go.
    const std::uint64_t generation = m_generation;
    QObject::connect(
        m_sink.get(), &QVideoSink::videoFrameChanged, m_sink.get(),
        [this, mailbox = m_mailbox, context = m_context.get(), generation](const QVideoFrame& frame) {
            std::lock_guard lock(mailbox->mutex);
            if (mailbox->closed) {
                return;
            }
            mailbox->latest = frame;
            if (mailbox->takePosted) {
                return;
            }
            mailbox->takePosted = true;
            QMetaObject::invokeMethod(
                context,
                [this, generation] {
                    if (generation == m_generation) {
                        takeFrame();
                    }
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

void QtVideoPlayer::releasePipeline() {
    if (!m_media) {
        return;
    }
    QObject::disconnect(m_media.get(), nullptr, m_context.get(), nullptr);
    QObject::disconnect(m_sink.get(), nullptr, nullptr, nullptr);
    if (m_audio) {
        m_audio->setMuted(true);
        m_audio.release()->setParent(m_media.get());
    }
    m_sink.release()->setParent(m_media.get());
    {
        std::lock_guard lock(m_mailbox->mutex);
        m_mailbox->closed = true;
        m_mailbox->latest = QVideoFrame();
    }
    m_mailbox.reset();
    QMediaPlayer* media = m_media.release();
    // Tearing down a playing pipeline waits for its streaming thread, which is often waiting for this thread
    // to take a picture: the event thread would stand still for up to a second (QMediaPlayer::stop() always
    // takes that long). Paused, silenced and cut off from this player, the pipeline goes from the event loop
    // instead, once its streaming thread has been answered, or with the factory, whichever comes first.
    media->pause();
    if (!m_retired) {
        delete media;
        if (m_pipelineGone) {
            m_pipelineGone();
        }
        return;
    }
    media->setParent(m_retired);
    retire(media, m_retired, m_pipelineGone);
}

void QtVideoPlayer::retire(QMediaPlayer* media, QObject* retired, std::function<void()> gone) {
    // A queued call rather than deleteLater(), which waits for an event loop of the level it was asked from
    // and so never comes inside a nested processEvents().
    QPointer<QMediaPlayer> pipeline = media;
    QMetaObject::invokeMethod(
        retired,
        [pipeline, gone = std::move(gone)] {
            if (!pipeline) {
                return;
            }
            delete pipeline.data();
            if (gone) {
                gone();
            }
        },
        Qt::QueuedConnection);
}

void QtVideoPlayer::post(std::function<void()> event) {
    QMetaObject::invokeMethod(
        m_context.get(),
        [this, generation = m_generation, event = std::move(event)] {
            if (generation == m_generation) {
                event();
            }
        },
        Qt::QueuedConnection);
}

void QtVideoPlayer::report(bool changed) {
    if (!changed) {
        return;
    }
    post([this, state = m_playback.phase()] {
        if (m_events.onState) {
            m_events.onState(state);
        }
    });
}

void QtVideoPlayer::applySeekIfResolved(int pendingBeforeMs) {
    if (pendingBeforeMs >= 0 && m_playback.pendingSeekMs() < 0 && m_media) {
        m_media->setPosition(m_playback.positionMs());
    }
}

void QtVideoPlayer::fail(const std::string& error) {
    if (m_playback.phase() == VideoState::Idle || m_playback.phase() == VideoState::Failed) {
        return;
    }
    m_frame.reset();
    post([this, error] {
        if (m_events.onError) {
            m_events.onError(error);
        }
    });
    report(m_playback.fail());
    // Qt is inside a signal of the player or the download here: they go once that is over.
    post([this] {
        m_download.reset();
        releasePipeline();
    });
}

void QtVideoPlayer::onMediaStatus(QMediaPlayer::MediaStatus status) {
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        if (m_playback.phase() == VideoState::Loading) {
            const int pending = m_playback.pendingSeekMs();
            report(m_playback.loaded(m_playback.lengthMs()));
            applySeekIfResolved(pending);
        }
        break;
    case QMediaPlayer::EndOfMedia:
        report(m_playback.end());
        break;
    case QMediaPlayer::InvalidMedia:
        fail(m_media && !m_media->errorString().isEmpty() ? m_media->errorString().toStdString()
                                                          : "the source is not a video that can be played");
        break;
    default:
        break;
    }
}

void QtVideoPlayer::onDuration(qint64 durationMs) {
    if (!m_playback.isActive() && m_playback.phase() != VideoState::Ended) {
        return;
    }
    if (durationMs <= 0) {
        return;
    }
    const int pending = m_playback.pendingSeekMs();
    m_playback.setLength(static_cast<int>(durationMs));
    applySeekIfResolved(pending);
    post([this, duration = m_playback.lengthMs()] {
        if (m_events.onDuration) {
            m_events.onDuration(duration);
        }
    });
}

void QtVideoPlayer::onPosition(qint64 positionMs) {
    if (!m_playback.isActive()) {
        return;
    }
    m_playback.setPosition(static_cast<int>(std::max<qint64>(0, positionMs)));
    post([this, position = m_playback.positionMs()] {
        if (m_events.onPosition) {
            m_events.onPosition(position);
        }
    });
}

void QtVideoPlayer::onBuffering(float fraction) {
    if (m_playback.phase() == VideoState::Idle || m_playback.phase() == VideoState::Failed) {
        return;
    }
    m_playback.setBuffered(static_cast<double>(fraction));
    post([this, buffered = m_playback.bufferedFraction()] {
        if (m_events.onBuffering) {
            m_events.onBuffering(buffered);
        }
    });
}

void QtVideoPlayer::takeFrame() {
    QVideoFrame frame;
    if (m_mailbox) {
        std::lock_guard lock(m_mailbox->mutex);
        frame = std::move(m_mailbox->latest);
        m_mailbox->latest = QVideoFrame();
        m_mailbox->takePosted = false;
    }
    if (!frame.isValid() || m_playback.phase() == VideoState::Idle ||
        m_playback.phase() == VideoState::Failed) {
        return;
    }
    QImage image = frame.toImage();
    if (image.isNull()) {
        return;
    }
    m_frame = std::make_shared<QtPicture>(std::move(image));
    if (m_events.onFrame) {
        m_events.onFrame();
    }
}

} // namespace qtplatform
