#pragma once

#include "platform/Platform.h"
#include "qt/CoverFiles.h"
#include "qt/MediaModule.h"
#include "qt/ModuleHttpClient.h"
#include "qt/ModuleNetworkStatus.h"
#include "qt/ModulePushService.h"
#include "qt/ModuleSongSource.h"
#include "qt/NetworkModule.h"
#include "qt/PlainStore.h"
#include "qt/ProtectedStore.h"
#include "qt/QtAnalyticsTracker.h"
#include "qt/QtClock.h"
#include "qt/QtDebugLog.h"
#include "qt/QtDesktopNotifications.h"
#include "qt/QtEmbeddedWebViews.h"
#include "qt/QtLifecycle.h"
#include "qt/QtLiveStreamClient.h"
#include "qt/QtMediaControls.h"
#include "qt/QtModuleLoader.h"
#include "qt/QtPictureLoader.h"
#include "qt/QtPositionSource.h"
#include "qt/QtRichWebViews.h"
#include "qt/QtSoundControl.h"
#include "qt/QtSoundFactory.h"
#include "qt/QtSystemBrowser.h"
#include "qt/QtVideoPlayerFactory.h"

#include <memory>
#include <string>

namespace qtplatform {

struct QtPlatformOptions {
    // Where both stores and every other file the app keeps live; made (0700) when missing.
    std::string dataDir;
    QtPositionSource::Mode positionMode = QtPositionSource::Mode::Device;
    std::string nmeaPath;
    bool printDebugLog = false;
    // Automation and the tour record opened pages instead of opening them.
    bool recordBrowser = false;
    bool useKeychain = true;
    // The protected store's key is fetched from the keychain (tens of milliseconds on a desktop) only at
    // protectedStore->open() or its first read or write, rather than as the platform is made.
    bool openKeychainLater = false;
    std::string analyticsCollector;
    // Base URL of the push provider; empty: push is unsupported.
    std::string pushProvider;
    // The folder app modules are loaded from; empty: the folder of the executable.
    std::string moduleDir;
    // The live media module's path; empty: the build's module in the folder of the executable.
    std::string liveModule;
    // The media module's path (sound devices and video); empty: the build's module in the folder of the
    // executable.
    std::string mediaModule;
    // The network module's path (HTTP, push, the network status, automation); empty: the build's module in
    // the folder of the executable.
    std::string networkModule;
};

// Every platform service on Qt, owned together. Needs a QApplication; the stores are opened (and the keychain
// asked for the store key) in the constructor.
class QtPlatform {
public:
    explicit QtPlatform(QtPlatformOptions options);
    QtPlatform(const QtPlatform&) = delete;
    QtPlatform& operator=(const QtPlatform&) = delete;

    platform::Platform& platform() { return *m_platform; }
    const QtPlatformOptions& options() const { return m_options; }

    // The per-user app data folder.
    static std::string defaultDataDir();

private:
    // First: the services below are made from it.
    QtPlatformOptions m_options;

public:
    QtClock clock;
    QtDebugLog log;
    // Loaded on first use, or, once the runner holds it, just after the first frame.
    NetworkModule networkModule;
    ModuleHttpClient http{networkModule};
    QtPictureLoader pictures{http, log};
    QtSystemBrowser browser;
    QtLifecycle lifecycle;
    QtAnalyticsTracker analytics;
    QtPositionSource position;
    ModulePushService push;
    MediaModule media;
    QtSoundControl sound{&media};
    ModuleSongSource songs{networkModule};
    QtVideoPlayerFactory video{sound, [this] { return networkModule.manager(); },
                               QString::fromStdString(m_options.dataDir + "/cache/videos")};
    QtSoundFactory sounds{songs, sound};
    QtLiveStreamClient liveStreams;
    QtRichWebViews richWebViews;
    QtEmbeddedWebViews embeddedWebViews{richWebViews, browser};
    QtModuleLoader modules;
    // Joins the session bus only when the runner says (connectToBus), after the first frame.
    QtMediaControls mediaControls{log};
    CoverFiles covers{http, log, QString::fromStdString(m_options.dataDir + "/cache/covers")};
    // Named after the application's display name and desktop file name, set before the platform is made.
    QtDesktopNotifications notifications;
    ModuleNetworkStatus network{networkModule, log};
    std::unique_ptr<ProtectedStore> protectedStore;
    std::unique_ptr<PlainStore> plainStore;

private:
    std::unique_ptr<platform::Platform> m_platform;
};

} // namespace qtplatform
