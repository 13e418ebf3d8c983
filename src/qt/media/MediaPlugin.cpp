/*
 * Backs the engine's interfaces with Qt Multimedia and libmpg123 objects, each created on request
 * and owned by the caller.
 */
#include "qt/media/MediaPlugin.h"

#include "qt/media/Mp3FeedDecoder.h"
#include "qt/media/QtAudioDeviceSink.h"
#include "qt/media/QtVideoPlayer.h"
#include "qt/media/VideoDownload.h"

#include <QLibraryInfo>
#include <QMediaPlayer>

namespace qtplatform {

QString MediaPlugin::version() const {
    return QStringLiteral("Qt Multimedia %1").arg(QLibraryInfo::version().toString());
}

std::unique_ptr<PcmDeviceSink> MediaPlugin::openPcmSink(int sampleRate, qint64 bufferBytes) {
    return QtAudioDeviceSink::open(sampleRate, bufferBytes);
}

std::unique_ptr<Mp3Decoder> MediaPlugin::createMp3Decoder() {
    return std::make_unique<Mp3FeedDecoder>();
}

std::unique_ptr<platform::VideoPlayer> MediaPlugin::createVideoPlayer(QtSoundControl& sound,
                                                                      QNetworkAccessManager& network,
                                                                      const QString& downloadFolder,
                                                                      QObject* retired,
                                                                      std::function<void()> pipelineGone) {
    // insert() reports true only for a path not yet in the set, so leftovers are swept before the
    // first player for that folder is built and later players skip the scan.
    if (m_sweptFolders.insert(downloadFolder).second) {
        VideoDownload::removeLeftovers(downloadFolder);
    }
    return std::make_unique<QtVideoPlayer>(sound, network, downloadFolder, retired, std::move(pipelineGone));
}

int MediaPlugin::retiringPipelines(const QObject& retired) const {
    // A released pipeline is a direct child of `retired` until its queued deletion runs. Its sink
    // and audio output are children of the player, so they add nothing to the count.
    return static_cast<int>(retired.findChildren<QMediaPlayer*>(Qt::FindDirectChildrenOnly).size());
}

} // namespace qtplatform
