#pragma once

#include "platform/VideoPlayer.h"
#include "qt/QtSoundControl.h"

#include <QString>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QObject;

namespace qtplatform {

// Makes the media module's video players (QtVideoPlayer), which register with the platform's sound switch
// and fetch their sources over the network module's access manager into files in `downloadFolder`; the module
// is loaded on the first createPlayer(). Without it every player fails its sources with the reason the module
// was refused.
class QtVideoPlayerFactory : public platform::VideoPlayerFactory {
public:
    // The access manager is asked for on the first player: nullptr (no network module) fails the players.
    using Network = std::function<QNetworkAccessManager*()>;
    QtVideoPlayerFactory(QtSoundControl& sound, Network network, QString downloadFolder);
    QtVideoPlayerFactory(QtSoundControl& sound, QNetworkAccessManager& network, QString downloadFolder)
        : QtVideoPlayerFactory(
              sound, [&network] { return &network; }, std::move(downloadFolder)) {}
    // Pipelines of players still waiting to go are torn down here.
    ~QtVideoPlayerFactory() override;
    QtVideoPlayerFactory(const QtVideoPlayerFactory&) = delete;
    QtVideoPlayerFactory& operator=(const QtVideoPlayerFactory&) = delete;
    std::unique_ptr<platform::VideoPlayer> createPlayer() override;
    // Pipelines of dropped players not yet torn down.
    int retiringPipelines() const;

    // Selects the media backend players are built on. Must run before the first Qt Multimedia object is
    // made, and while the process has no other thread that reads its environment: the app calls it before
    // its QApplication exists.
    static void selectBackend();

private:
    QtSoundControl& m_sound;
    Network m_network;
    QString m_downloadFolder;
    std::unique_ptr<QObject> m_retired;
};

} // namespace qtplatform
