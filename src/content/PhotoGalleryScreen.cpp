/*
 * Learns whose photos to show, then builds a strip of them, with a banner that lives across both
 * steps. Frame 1 starts the id request, the banner and the position; the reply fills two controls
 * and moves to the strip frame, which makes the feed address from them. Frame 3 shows nothing of
 * its own and only sends the parent back to its frame 1.
 */
#include "content/PhotoGalleryScreen.h"

#include "ads/AdPlacementRows.h"
#include "net/CacheBuster.h"
#include "net/ServiceClient.h"

namespace content {
namespace {

constexpr const char* kStrip = "strip";

} // namespace

PhotoGalleryScreen::PhotoGalleryScreen() : m_banner(*this, ads::rows::photoGallery()), m_position(*this) {
    onFrame(1, [this] { frameIdentity(); });
    onFrame(kStrip, [this] { frameStrip(); });
    onFrame(3, [this] { parentGotoAndStop(1); });
}

std::vector<stage::ControlRequirement> PhotoGalleryScreen::requiredControls() {
    using stage::ControlKind;
    return {
        {"app_nam", ControlKind::Value, {1, 3}},  {"otherid", ControlKind::Value, {1, 3}},
        {"lat", ControlKind::Value, {1, 3}},      {"lon", ControlKind::Value, {1, 3}},
        {"adtext", ControlKind::Value, {1, 2}},   {"bicc", ControlKind::Button, {1, 2}},
        {"advert", ControlKind::Picture, {1, 2}}, {"strip_window", ControlKind::Shape, {2, 2}},
    };
}

std::vector<std::string> PhotoGalleryScreen::requiredLabels() {
    return {kStrip};
}

void PhotoGalleryScreen::frameIdentity() {
    stop();
    onClick("bicc", [this] { parentGotoAndStop(1); });
    if (auto* client = provided<net::ServiceClient>()) {
        client->send(net::ServiceRequest(net::Host::Network, "/get_id_for_vid_parse.php")
                         .mayRepeat()
                         .field("parse_var", "get_id"),
                     whileShowing(), [this](const net::ReplyVariables& reply) {
                         // Both values are set before the move, because frameStrip() reads them as
                         // soon as its frame is entered. On any other answer the screen stays on
                         // frame 1, where `bicc` still leads back.
                         if (reply.is("app_info", "ready")) {
                             setText("app_nam", reply.get("appname"));
                             setText("otherid", reply.get("otherid"));
                             gotoAndStop(kStrip);
                         }
                     });
    }
    // The banner stays on the strip frame, to which the id reply usually moves the screen first.
    m_banner.beginAcrossFrames();
    // Frame 1 can be entered again while the subscription still stands, so it is made only when
    // there is none.
    if (!m_position.isSubscribed()) {
        m_position.subscribe();
    }
}

void PhotoGalleryScreen::frameStrip() {
    stop();
    // Replaces the frame 1 handler: the banner was begun across frames, so it is removed here
    // before frame 3 hands over to the parent.
    onClick("bicc", [this] {
        m_banner.remove();
        gotoAndStop(3);
    });
    stage::DisplayObject* window = child("strip_window");
    auto* client = provided<net::ServiceClient>();
    if (!window || !client) {
        log("PhotoGalleryScreen: no strip window or no service client; no photos");
        return;
    }
    // Each visit gets a new strip, measured from the window as it stands now; the assignment
    // destroys the strip of the visit before.
    m_strip = std::make_unique<PhotoStrip>(
        *this, PhotoStrip::Geometry{{window->x(), window->y(), window->width(), window->height()}, kStep});
    m_strip->build(net::CacheBuster::feedUrl(client->hosts(), net::Host::AppServices, "/photos_xml_parse.php",
                                             {textOf("otherid"), textOf("app_nam")},
                                             platform().clock.nowMs()));
}

} // namespace content
