/*
 * Builds the network module's objects and returns them behind the interfaces the main library
 * knows, so callers need none of the Qt classes named here. Each factory call makes a new object
 * that the caller owns.
 */
#include "qt/network/NetworkPlugin.h"

#include "qt/network/AutomationServer.h"
#include "qt/network/QtHttpClient.h"
#include "qt/network/QtNetworkStatus.h"
#include "qt/network/QtPushService.h"
#include "qt/network/QtSongSource.h"

#include <QLibraryInfo>

namespace qtplatform {

QString NetworkPlugin::version() const {
    // The version is that of the Qt library loaded at run time, which can differ from the one
    // compiled against.
    return QStringLiteral("Qt Network %1").arg(QLibraryInfo::version().toString());
}

std::unique_ptr<NetworkHttpClient> NetworkPlugin::createHttpClient(platform::DebugLog& log) {
    // The client keeps a reference to the log, so the log must outlive it.
    return std::make_unique<QtHttpClient>(log);
}

std::unique_ptr<platform::NetworkStatus> NetworkPlugin::createNetworkStatus(platform::DebugLog& log) {
    return std::make_unique<QtNetworkStatus>(log);
}

std::unique_ptr<platform::PushService> NetworkPlugin::createPushService(QNetworkAccessManager& manager,
                                                                        const std::string& providerBaseUrl,
                                                                        platform::DebugLog& log) {
    return std::make_unique<QtPushService>(manager, providerBaseUrl, log);
}

std::unique_ptr<SongSource> NetworkPlugin::createSongSource(QNetworkAccessManager& manager) {
    return std::make_unique<QtSongSource>(manager);
}

std::unique_ptr<AutomationPort> NetworkPlugin::createAutomationPort(AutomationPort::Commands commands,
                                                                    platform::DebugLog& log) {
    // The port has its secret from here on but accepts nobody until listen() succeeds. It too
    // keeps a reference to the log.
    return std::make_unique<AutomationServer>(std::move(commands), log);
}

} // namespace qtplatform
