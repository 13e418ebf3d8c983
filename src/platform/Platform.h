#pragma once

#include "platform/AnalyticsTracker.h"
#include "platform/AppLifecycle.h"
#include "platform/Clock.h"
#include "platform/DebugLog.h"
#include "platform/DesktopNotifications.h"
#include "platform/EmbeddedWebView.h"
#include "platform/HttpClient.h"
#include "platform/KeyValueStore.h"
#include "platform/LiveStream.h"
#include "platform/MediaControls.h"
#include "platform/ModuleLoader.h"
#include "platform/NetworkStatus.h"
#include "platform/PictureLoader.h"
#include "platform/PositionSource.h"
#include "platform/PushService.h"
#include "platform/RichWebView.h"
#include "platform/Sound.h"
#include "platform/SoundControl.h"
#include "platform/SystemBrowser.h"
#include "platform/VideoPlayer.h"

namespace platform {

// Every device and service the logic runs on. The references stay valid for the life of the stage; the real
// platform (src/qt) and the fake one (src/platform/fake) each own one set.
struct Platform {
    Clock& clock;
    HttpClient& http;
    PictureLoader& pictures;
    KeyValueStore& protectedStore;
    // The plain store "test", left by earlier installations.
    KeyValueStore& plainStore;
    PositionSource& position;
    SystemBrowser& browser;
    AnalyticsTracker& analytics;
    DebugLog& log;
    AppLifecycle& lifecycle;
    PushService& push;
    RichWebViews& richWebViews;
    // Added after the others, with defaults for a platform without them, so that a platform built before
    // they existed still compiles; a platform that has them names them.
    VideoPlayerFactory& video = videoUnavailable();
    SoundControl& sound = soundUnavailable();
    SoundFactory& sounds = soundsUnavailable();
    ModuleLoader& modules = modulesUnavailable();
    LiveStreamClient& liveStreams = liveStreamsUnavailable();
    EmbeddedWebViews& embeddedWebViews = embeddedWebViewsUnavailable();
    MediaControls& mediaControls = mediaControlsUnavailable();
    DesktopNotifications& notifications = desktopNotificationsUnavailable();
    NetworkStatus& network = networkStatusUnavailable();
};

} // namespace platform
