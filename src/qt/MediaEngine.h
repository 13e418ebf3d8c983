#pragma once

#include "platform/VideoPlayer.h"
#include "qt/Mp3Decoder.h"
#include "qt/PcmDeviceSink.h"

#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QObject;

namespace qtplatform {

class QtSoundControl;

// The root object of the media module: the app's way to the audio devices and the video pipelines, on Qt
// Multimedia, and the songs' decoder. The main library knows only this interface, so Qt Multimedia (with the
// sound server's client, libsndfile and its codecs) and libmpg123 are loaded on the first sound or video, not
// at launch.
class MediaEngine {
public:
    virtual ~MediaEngine() = default;
    // The libraries' versions, for the log.
    virtual QString version() const = 0;
    // A stream on the default audio device for 16-bit stereo PCM of that rate, holding `bufferBytes`; nullptr
    // when the machine has no audio device, or the device refuses the format or does not start.
    virtual std::unique_ptr<PcmDeviceSink> openPcmSink(int sampleRate, qint64 bufferBytes) = 0;
    // A decoder for one MP3 stream; one that could not be made says why in its error().
    virtual std::unique_ptr<Mp3Decoder> createMp3Decoder() = 0;
    // A video player that registers with `sound` for its life, fetches its sources over `network` into files
    // in `downloadFolder` (leftovers of a crashed run there go with the first player made for it) and hands
    // the pipelines it is done with to `retired` to go from the event loop (see QtVideoPlayer);
    // `pipelineGone` runs after each is torn down.
    // Its pictures are QtPictures made in the module, which the renderer finds by dynamic_cast: the module's
    // copy of their type information is matched by name (as the C++ runtime does across libraries on this
    // platform), so QtPicture stays a header-only class.
    virtual std::unique_ptr<platform::VideoPlayer>
    createVideoPlayer(QtSoundControl& sound, QNetworkAccessManager& network, const QString& downloadFolder,
                      QObject* retired, std::function<void()> pipelineGone) = 0;
    // Pipelines handed to `retired` and not yet torn down.
    virtual int retiringPipelines(const QObject& retired) const = 0;
};

} // namespace qtplatform

#define ARTIST_MEDIA_ENGINE_IID "app.artist.MediaEngine/3"
Q_DECLARE_INTERFACE(qtplatform::MediaEngine, ARTIST_MEDIA_ENGINE_IID)
