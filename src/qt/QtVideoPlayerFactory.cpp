#include "qt/QtVideoPlayerFactory.h"

#include "qt/HeapTrim.h"
#include "qt/MediaEngine.h"
#include "qt/UnavailableVideoPlayer.h"

#include <QObject>

#include <cstdlib>

namespace qtplatform {

QtVideoPlayerFactory::QtVideoPlayerFactory(QtSoundControl& sound, Network network, QString downloadFolder)
    : m_sound(sound), m_network(std::move(network)), m_downloadFolder(std::move(downloadFolder)),
      m_retired(std::make_unique<QObject>()) {}

QtVideoPlayerFactory::~QtVideoPlayerFactory() = default;

std::unique_ptr<platform::VideoPlayer> QtVideoPlayerFactory::createPlayer() {
    MediaEngine* media = m_sound.mediaEngine();
    if (!media) {
        return std::make_unique<UnavailableVideoPlayer>(
            "the video cannot be played: the media module is not loaded");
    }
    QNetworkAccessManager* network = m_network();
    if (!network) {
        return std::make_unique<UnavailableVideoPlayer>(
            "the video cannot be played: the network module is not loaded");
    }
    return media->createVideoPlayer(m_sound, *network, m_downloadFolder, m_retired.get(),
                                    [] { HeapTrim::soon(); });
}

int QtVideoPlayerFactory::retiringPipelines() const {
    MediaEngine* media = m_sound.mediaEngine();
    return media ? media->retiringPipelines(*m_retired) : 0;
}

void QtVideoPlayerFactory::selectBackend() {
    // The ffmpeg backend of Qt 6.4 crashes when a player has an audio output and the machine no audio
    // device; GStreamer plays silent there, and reports buffering and the end of media over HTTP.
    ::setenv("QT_MEDIA_BACKEND", "gstreamer", 1);
}

} // namespace qtplatform
