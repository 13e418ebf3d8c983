/*
 * Looks for a picture in two places, one per frame: the info endpoint first and, if that answers
 * without one, the fallback endpoint. Each frame stops, sends its request and hands the path in
 * the reply to showPicture(). The artist id is written on frame 1 and read again on frame 2, which
 * is why its control spans both.
 */
#include "content/ArtistInfoPanel.h"

#include "identity/SharedValues.h"
#include "net/MediaUrls.h"
#include "net/ServiceClient.h"

namespace content {

ArtistInfoPanel::ArtistInfoPanel() {
    onFrame(1, [this] { frameInfo(); });
    onFrame(2, [this] { frameFallback(); });
}

std::vector<stage::ControlRequirement> ArtistInfoPanel::requiredControls() {
    using stage::ControlKind;
    return {{"art_id", ControlKind::Value, {1, 2}},
            {"info_pic", ControlKind::Picture, {1, 1}},
            {"fallback_pic", ControlKind::Picture, {2, 2}}};
}

void ArtistInfoPanel::frameInfo() {
    stop();
    if (auto* shared = provided<identity::SharedValues>()) {
        setText("art_id", shared->get(identity::keys::GlobalUsername_3));
    }
    auto* client = provided<net::ServiceClient>();
    // Without a client no reply can come, so the panel stays on this frame and the fallback is not
    // tried.
    if (!client) {
        return;
    }
    client->send(net::ServiceRequest(net::Host::AppServices, "/info_for_app.php")
                     .mayRepeat()
                     .field("parse_var", "receiving_info")
                     .field("thecode", textOf("art_id")),
                 whileShowing(), [this](const net::ReplyVariables& reply) {
                     // Any answer but "ready" says the host has no info picture: the fallback's turn.
                     if (reply.is("ads_flash2", "ready")) {
                         showPicture("info_pic", reply.get("image"));
                     } else {
                         gotoAndStop(2);
                     }
                 });
}

void ArtistInfoPanel::frameFallback() {
    stop();
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    client->send(net::ServiceRequest(net::Host::AppServices, "/what_pic.php")
                     .mayRepeat()
                     .field("parse_var", "picc")
                     .field("other", textOf("art_id")),
                 whileShowing(), [this](const net::ReplyVariables& reply) {
                     // This is the last place to look: on any other answer the panel stays on
                     // frame 2 and loads nothing.
                     if (reply.is("pikk", "ready")) {
                         showPicture("fallback_pic", reply.get("foodd"));
                     }
                 });
}

void ArtistInfoPanel::showPicture(const char* holder, const std::string& path) {
    auto* client = provided<net::ServiceClient>();
    // `this->` is needed because the new variable `picture` already hides the method of that name
    // in its own initializer. A missing holder or client makes the call do nothing.
    if (auto* picture = this->picture(holder); picture && client) {
        picture->load(net::urls::relativeFile(client->hosts(), path));
    }
}

} // namespace content
