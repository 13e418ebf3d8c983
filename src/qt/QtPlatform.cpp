#include "qt/QtPlatform.h"

#include "qt/ModuleFolder.h"
#include "qt/SessionBusPresence.h"
#include "qt/StoreKeyProvider.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

#include <sys/stat.h>

namespace qtplatform {

namespace {

QtPlatformOptions withDataDir(QtPlatformOptions options) {
    const QString wanted =
        QString::fromStdString(options.dataDir.empty() ? QtPlatform::defaultDataDir() : options.dataDir);
    options.dataDir = QDir(wanted).absolutePath().toStdString();
    return options;
}

// Earlier versions kept the web engine's profile on disk in the data folder, and with it the member pages'
// addresses, password and all, as cache keys and history. The profile now lives in memory; what it left goes,
// and only the folders the engine was given, in case the data folder is one the user named.
void removeEarlierWebProfile(const QString& dataDir, platform::DebugLog& log) {
    const QDir web(dataDir + "/web");
    bool removed = false;
    for (const char* part : {"cache", "storage"}) {
        QDir folder(web.filePath(QString::fromLatin1(part)));
        if (!folder.exists()) {
            continue;
        }
        if (!folder.removeRecursively()) {
            log.write("web",
                      "could not remove the web engine's earlier profile in " + web.path().toStdString());
            return;
        }
        removed = true;
    }
    if (removed) {
        QDir().rmdir(web.path());
        log.write("web", "removed the web engine's earlier profile from the data folder");
    }
}

} // namespace

std::string QtPlatform::defaultDataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
}

QtPlatform::QtPlatform(QtPlatformOptions options)
    : m_options(withDataDir(std::move(options))), log(m_options.printDebugLog),
      networkModule(log, m_options.networkModule.empty() ? ARTIST_NETWORK_MODULE : m_options.networkModule),
      browser(m_options.recordBrowser, log), analytics(http, m_options.analyticsCollector, m_options.dataDir),
      position(m_options.positionMode, m_options.nmeaPath, log),
      push(networkModule, m_options.pushProvider, log),
      media(log, m_options.mediaModule.empty() ? ARTIST_MEDIA_MODULE : m_options.mediaModule),
      liveStreams(sound, log, m_options.liveModule.empty() ? ARTIST_LIVE_MODULE : m_options.liveModule),
      richWebViews(log, browser, ARTIST_RICH_WEB_MODULE),
      modules(log,
              m_options.moduleDir.empty() ? moduleFolder() : QString::fromStdString(m_options.moduleDir)),
      notifications(
          log, [] { return QDBusConnection::sessionBus(); }, QGuiApplication::applicationDisplayName(),
          QGuiApplication::desktopFileName()) {
    const QString folder = QString::fromStdString(m_options.dataDir);
    if (QDir(folder).exists()) {
        // A folder the user named is used as it is; its permissions are the user's choice.
    } else if (QDir().mkpath(folder)) {
        ::chmod(m_options.dataDir.c_str(), 0700);
    } else {
        log.write("storage", "data folder " + m_options.dataDir + " cannot be made");
    }
    const StoreKeyProvider::Options keyOptions{m_options.dataDir, m_options.useKeychain};
    const std::string storePath = m_options.dataDir + "/protected.store";
    // Without a keychain to ask the key is one small file away: the store opens now, as it always did.
    if (m_options.openKeychainLater && m_options.useKeychain && SessionBusPresence::reachable()) {
        protectedStore = std::make_unique<ProtectedStore>(
            storePath, [this, keyOptions] { return StoreKeyProvider::obtain(keyOptions, log); }, log);
    } else {
        protectedStore =
            std::make_unique<ProtectedStore>(storePath, StoreKeyProvider::obtain(keyOptions, log), log);
    }
    plainStore = std::make_unique<PlainStore>(m_options.dataDir + "/test.ini");
    removeEarlierWebProfile(folder, log);
    mediaControls.setCoverFiles(&covers);
    m_platform = std::make_unique<platform::Platform>(platform::Platform{
        clock,         http,          pictures, *protectedStore, *plainStore, position,
        browser,       analytics,     log,      lifecycle,       push,        richWebViews,
        video,         sound,         sounds,   modules,         liveStreams, embeddedWebViews,
        mediaControls, notifications, network});
}

} // namespace qtplatform
