#pragma once

#include "platform/DebugLog.h"
#include "platform/NetworkStatus.h"
#include "platform/PushService.h"
#include "qt/AutomationPort.h"
#include "qt/NetworkHttpClient.h"
#include "qt/SongSource.h"

#include <QString>
#include <QtPlugin>

#include <memory>
#include <string>

class QNetworkAccessManager;

namespace qtplatform {

// The root object of the network module: everything of the app that speaks over sockets, on Qt Network. The
// main library knows only this interface, so Qt Network (with its Kerberos and proxy libraries) is loaded
// just after the first frame rather than before main().
class NetworkEngine {
public:
    virtual ~NetworkEngine() = default;
    // Qt Network's version, for the log.
    virtual QString version() const = 0;
    virtual std::unique_ptr<NetworkHttpClient> createHttpClient(platform::DebugLog& log) = 0;
    // The system's reachability (QNetworkInformation).
    virtual std::unique_ptr<platform::NetworkStatus> createNetworkStatus(platform::DebugLog& log) = 0;
    // Push through the provider at `providerBaseUrl` (empty: unsupported), over `manager`.
    virtual std::unique_ptr<platform::PushService> createPushService(QNetworkAccessManager& manager,
                                                                     const std::string& providerBaseUrl,
                                                                     platform::DebugLog& log) = 0;
    // The songs' downloads over `manager`.
    virtual std::unique_ptr<SongSource> createSongSource(QNetworkAccessManager& manager) = 0;
    // The automation port, not listening yet.
    virtual std::unique_ptr<AutomationPort> createAutomationPort(AutomationPort::Commands commands,
                                                                 platform::DebugLog& log) = 0;
};

} // namespace qtplatform

#define ARTIST_NETWORK_ENGINE_IID "app.artist.NetworkEngine/1"
Q_DECLARE_INTERFACE(qtplatform::NetworkEngine, ARTIST_NETWORK_ENGINE_IID)
