#pragma once

#include "platform/Platform.h"
#include "platform/fake/FakeEmbeddedWebViews.h"
#include "platform/fake/FakeHttp.h"
#include "platform/fake/FakeLiveStream.h"
#include "platform/fake/FakeModuleLoader.h"
#include "platform/fake/FakeNetworkStatus.h"
#include "platform/fake/FakePictureLoader.h"
#include "platform/fake/FakePositionSource.h"
#include "platform/fake/FakePushService.h"
#include "platform/fake/FakeRichWebViews.h"
#include "platform/fake/FakeSound.h"
#include "platform/fake/FakeVideoPlayer.h"
#include "platform/fake/MemoryStore.h"
#include "platform/fake/Recorders.h"
#include "platform/fake/RecordingMediaControls.h"
#include "platform/fake/RecordingNotifications.h"
#include "platform/fake/VirtualClock.h"
#include "platform/stage/Stage.h"

#include <string_view>

namespace fake {

// Every platform service as a simulator a test drives.
class FakePlatform {
public:
    FakePlatform()
        : video(clock), sounds(clock), modules(log), liveStreams(clock), embeddedWebViews(clock),
          m_platform{clock,         http,          pictures, protectedStore, plainStore,  position,
                     browser,       analytics,     log,      lifecycle,      push,        richWebViews,
                     video,         sound,         sounds,   modules,        liveStreams, embeddedWebViews,
                     mediaControls, notifications, network} {
        sound.tieTo(sounds);
    }
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    platform::Platform& platform() { return m_platform; }

    VirtualClock clock;
    FakeHttp http;
    FakePictureLoader pictures;
    MemoryStore protectedStore;
    MemoryStore plainStore;
    FakePositionSource position;
    RecordingBrowser browser;
    RecordingAnalytics analytics;
    RecordingLog log;
    RecordingLifecycle lifecycle;
    FakePushService push;
    FakeRichWebViews richWebViews;
    FakeVideoPlayerFactory video;
    RecordingSoundControl sound;
    FakeSoundFactory sounds;
    FakeModuleLoader modules;
    FakeLiveStreamClient liveStreams;
    FakeEmbeddedWebViews embeddedWebViews;
    RecordingMediaControls mediaControls;
    RecordingNotifications notifications;
    FakeNetworkStatus network;

private:
    platform::Platform m_platform;
};

// Pointer input as a fan gives it: a tap at the centre of a control, through hit-testing. Returns false
// when the control is not shown or something else lies over its centre.
bool tap(stage::Stage& stage, std::string_view path);
bool tap(stage::Stage& stage, const stage::DisplayObject& object);
// A finger drawn from one point to another: the press, `steps` moves at equal distances each `stepMs` of
// virtual time after the one before, and the release where the last move ended, without moving time again.
void drag(VirtualClock& clock, stage::Stage& stage, stage::Point from, stage::Point to, int steps,
          int stepMs);

} // namespace fake
