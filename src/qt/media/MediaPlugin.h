/*
 * Declares the engine object that makes sinks, decoders and video players, and whose own state
 * between calls is just the set of download folders already swept.
 */
#pragma once

#include "qt/MediaEngine.h"

#include <QObject>
#include <QString>

#include <set>

namespace qtplatform {

// The root object of the media module: what QPluginLoader hands the main library.
class MediaPlugin : public QObject, public MediaEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ARTIST_MEDIA_ENGINE_IID)
    Q_INTERFACES(qtplatform::MediaEngine)

public:
    QString version() const override;
    std::unique_ptr<PcmDeviceSink> openPcmSink(int sampleRate, qint64 bufferBytes) override;
    std::unique_ptr<Mp3Decoder> createMp3Decoder() override;
    std::unique_ptr<platform::VideoPlayer> createVideoPlayer(QtSoundControl& sound,
                                                             QNetworkAccessManager& network,
                                                             const QString& downloadFolder, QObject* retired,
                                                             std::function<void()> pipelineGone) override;
    // Counts the pipelines handed to `retired` and not yet deleted.
    int retiringPipelines(const QObject& retired) const override;

private:
    // Paths are compared as plain strings, so two spellings of one folder are swept separately.
    std::set<QString> m_sweptFolders;
};

} // namespace qtplatform
