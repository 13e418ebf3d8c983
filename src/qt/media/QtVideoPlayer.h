#pragma once

#include "platform/VideoPlayer.h"
#include "qt/QtSoundControl.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QAudioOutput;
class QNetworkAccessManager;
class QObject;
class QVideoSink;

namespace qtplatform {

class VideoDownload;

// A video player on Qt Multimedia (part of the media module): a QMediaPlayer per source, its pictures taken
// from a QVideoSink and its sound played through the default audio device when there is one (without one the
// video plays silent).
//
// The source is fetched by the app's own access manager into a file of the player's (a VideoDownload), and
// played from that file once it is whole; until then the player is Loading and reports the download's
// progress as its buffering. The file goes with the pipeline that plays it.
//
// Qt's signals update the player's own state at once; the events they cause are posted to the event loop, so
// that none runs inside a call the logic makes. Each source has a generation: events posted for an earlier
// source, or before a stop(), are dropped when they come out of the queue.
class QtVideoPlayer : public platform::VideoPlayer {
public:
    // The largest video fetched; a larger one fails.
    static constexpr std::int64_t kMaxVideoBytes = 512LL * 1024 * 1024;

    // Sources are fetched over `network` into files in `downloadFolder`. Pipelines this player is done with
    // are handed to `retired` to go from the event loop (or with it); without one, or once it is gone, they
    // go at once. `pipelineGone` runs after each has gone.
    QtVideoPlayer(QtSoundControl& sound, QNetworkAccessManager& network, QString downloadFolder,
                  QObject* retired, std::function<void()> pipelineGone = {});
    ~QtVideoPlayer() override;
    QtVideoPlayer(const QtVideoPlayer&) = delete;
    QtVideoPlayer& operator=(const QtVideoPlayer&) = delete;

    void setEvents(platform::VideoEvents events) override { m_events = std::move(events); }
    void setSource(const std::string& url) override;
    void play() override;
    void pause() override;
    void seek(int positionMs) override;
    void setMuted(bool muted) override;
    void stop() override;

    const std::string& source() const override { return m_source; }
    const platform::PlaybackState& playback() const override { return m_playback; }
    bool isMuted() const override { return m_muted; }
    std::shared_ptr<const platform::Picture> currentFrame() const override { return m_frame; }

    // Whether the current source plays its sound through an audio device (false when none exists, or there
    // is no source), and whether that output is muted.
    bool hasAudioOutput() const { return m_audio != nullptr; }
    bool isAudioOutputMuted() const;

private:
    struct FrameMailbox;

    void fetch();
    void playDownloaded();
    void buildPipeline();
    void releasePipeline();
    static void retire(QMediaPlayer* media, QObject* retired, std::function<void()> gone);
    void post(std::function<void()> event);
    // Posts the phase when a transition changed it.
    void report(bool changed);
    // Hands Qt the position a seek asked for before the length was known, once the state has applied it.
    void applySeekIfResolved(int pendingBeforeMs);
    void fail(const std::string& error);
    void onMediaStatus(QMediaPlayer::MediaStatus status);
    void onDuration(qint64 durationMs);
    void onPosition(qint64 positionMs);
    void onBuffering(float fraction);
    void takeFrame();

    QNetworkAccessManager& m_network;
    QString m_downloadFolder;
    QPointer<QObject> m_retired;
    std::function<void()> m_pipelineGone;
    QtSoundControl::Registration m_soundRegistration;
    platform::VideoEvents m_events;
    std::string m_source;
    platform::PlaybackState m_playback;
    bool m_muted = false;
    std::shared_ptr<const platform::Picture> m_frame;
    std::uint64_t m_generation = 0;

    // Posted events are delivered through this object: destroying it drops those still queued.
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<VideoDownload> m_download;
    std::shared_ptr<FrameMailbox> m_mailbox;
    std::unique_ptr<QVideoSink> m_sink;
    std::unique_ptr<QAudioOutput> m_audio;
    std::unique_ptr<QMediaPlayer> m_media;
};

} // namespace qtplatform
