/*
 * Declares the plugin class through which the network module is loaded, with one factory for each
 * service it offers.
 */
#pragma once

#include "qt/NetworkEngine.h"

#include <QObject>
#include <QString>

namespace qtplatform {

// The root object of the network module: what QPluginLoader hands the main library.
class NetworkPlugin : public QObject, public NetworkEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ARTIST_NETWORK_ENGINE_IID)
    Q_INTERFACES(qtplatform::NetworkEngine)

public:
    QString version() const override;
    // Each client has an access manager of its own, so two clients share no connections.
    std::unique_ptr<NetworkHttpClient> createHttpClient(platform::DebugLog& log) override;
    std::unique_ptr<platform::NetworkStatus> createNetworkStatus(platform::DebugLog& log) override;
    // The access manager is the caller's and is passed by reference, so creating the service makes
    // no second one.
    std::unique_ptr<platform::PushService> createPushService(QNetworkAccessManager& manager,
                                                             const std::string& providerBaseUrl,
                                                             platform::DebugLog& log) override;
    std::unique_ptr<SongSource> createSongSource(QNetworkAccessManager& manager) override;
    // Each port draws a fresh secret, so a client must be told the secret of the very port it
    // connects to.
    std::unique_ptr<AutomationPort> createAutomationPort(AutomationPort::Commands commands,
                                                         platform::DebugLog& log) override;
};

} // namespace qtplatform
