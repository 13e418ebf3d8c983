/*
 * Passes the album's identity from the shared values to a photo feed request in two frames. Frame
 * 1 copies the values into controls and moves on at once; frame 2 reads them back, measures the
 * placed window and has the strip fetch the feed.
 */
#include "content/AlbumPhotosScreen.h"

#include "identity/SharedValues.h"
#include "net/CacheBuster.h"
#include "net/ServiceClient.h"

namespace content {
namespace {

constexpr const char* kStrip = "strip";

} // namespace

AlbumPhotosScreen::AlbumPhotosScreen() {
    onFrame(1, [this] { frameIdentity(); });
    onFrame(kStrip, [this] { frameStrip(); });
}

std::vector<stage::ControlRequirement> AlbumPhotosScreen::requiredControls() {
    using stage::ControlKind;
    return {
        {"art_id", ControlKind::Value, {1, 2}},
        {"art_nam", ControlKind::Value, {1, 2}},
        {"art_alb", ControlKind::Value, {1, 2}},
        {"strip_window", ControlKind::Shape, {2, 2}},
    };
}

std::vector<std::string> AlbumPhotosScreen::requiredLabels() {
    return {kStrip};
}

void AlbumPhotosScreen::frameIdentity() {
    if (auto* values = provided<identity::SharedValues>()) {
        setText("art_alb", values->get(identity::keys::GlobalUsername));
        setText("art_nam", values->get(identity::keys::GlobalUsername2));
        setText("art_id", values->get(identity::keys::GlobalUsername3));
    }
    // Moves on even without shared values; the feed address is then made from whatever the
    // controls hold.
    gotoAndStop(kStrip);
}

void AlbumPhotosScreen::frameStrip() {
    stop();
    stage::DisplayObject* window = child("strip_window");
    auto* client = provided<net::ServiceClient>();
    if (!window || !client) {
        log("AlbumPhotosScreen: no strip window or no service client; no photos");
        return;
    }
    // The strip is made on the first visit that finds a window and a client, and keeps the
    // window's measurements from then. Later visits reuse it, and build() empties its photo list
    // before it fetches again.
    if (!m_strip) {
        m_strip = std::make_unique<PhotoStrip>(
            *this,
            PhotoStrip::Geometry{{window->x(), window->y(), window->width(), window->height()}, kStep});
    }
    m_strip->build(net::CacheBuster::feedUrl(client->hosts(), net::Host::AppServices, "/album_pics_parse.php",
                                             {textOf("art_id"), textOf("art_alb")},
                                             platform().clock.nowMs()));
}

} // namespace content
