#pragma once

#include "../app/AppFixture.h"

#include "platform/LiveVideoView.h"
#include "platform/stage/VideoSurface.h"

#include <string>

// The whole app on the fake platform, logged in and on the hub's menu, with paths to the live and video
// sections.
class LiveFixture : public AppFixture {
protected:
    static constexpr const char* kHub = "AppRoot/HubScreen";
    static constexpr const char* kInfo = "AppRoot/HubScreen/StreamInfoScreen";
    static constexpr const char* kView = "AppRoot/HubScreen/StreamInfoScreen/view";
    static constexpr const char* kStreamPlayer = "AppRoot/HubScreen/StreamInfoScreen/view/player";
    static constexpr const char* kChannel = "AppRoot/HubScreen/StreamInfoScreen/channel";
    static constexpr const char* kVideoSection = "AppRoot/HubScreen/VideoSectionScreen";
    static constexpr const char* kProfile = "ads_flash=ready&artname=Band&theserver=stream.test%2Flive";

    void reachMenu() {
        fake.protectedStore.write("googleID", "fan@example.com*pw*demo01");
        launch();
        fake.http.respondTo("/art_login_back.php", "return_msg=all_good&memid=5");
        ASSERT_EQ(root().currentLabel(), "start");
        ASSERT_EQ(hub().currentLabel(), "menu");
    }
    stage::Clip& hub() { return *clipAt(kHub); }
    stage::Clip* info() { return clipAt(kInfo); }
    stage::Clip* view() { return clipAt(kView); }
    stage::Clip* streamPlayer() { return clipAt(kStreamPlayer); }
    stage::Clip* channel() { return clipAt(kChannel); }

    // The live section's frame 3, whose view screen is moved on to its watching frame.
    void showStreamPlayer() {
        hub().gotoAndStop("Live");
        ASSERT_NE(info(), nullptr);
        info()->gotoAndStop("view");
        ASSERT_NE(view(), nullptr);
        view()->gotoAndStop("watch");
        ASSERT_NE(streamPlayer(), nullptr);
    }
    void showChannel() {
        hub().gotoAndStop("Live");
        ASSERT_NE(info(), nullptr);
        info()->gotoAndStop("channel");
        ASSERT_NE(channel(), nullptr);
    }
    std::optional<fake::SentRequest> newestPending(const std::string& path) {
        std::optional<fake::SentRequest> newest;
        for (const auto& request : fake.http.pending()) {
            if (request.path() == path) {
                newest = request;
            }
        }
        return newest;
    }
    stage::VideoSurface* surfaceOf(stage::Clip* player) {
        return player ? dynamic_cast<stage::VideoSurface*>(player->child("stream_video")) : nullptr;
    }
    // The surface's own player (its player() for the logic is a wrapper that keeps the control bar in step).
    const platform::LiveVideoView* viewOf(stage::Clip* player) {
        const stage::VideoSurface* surface = surfaceOf(player);
        return surface ? dynamic_cast<const platform::LiveVideoView*>(&surface->player()) : nullptr;
    }
};
