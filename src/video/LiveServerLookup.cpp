/*
 * Fetches the app profile and passes the server on through the player's own controls, which
 * serverAddress() reads back when the next frame connects.
 */
#include "video/LiveServerLookup.h"

#include "identity/AppProfile.h"
#include "net/ServiceClient.h"
#include "platform/stage/Clip.h"

namespace video {

void LiveServerLookup::ask() {
    auto* client = m_player.provided<net::ServiceClient>();
    if (!client) {
        m_player.log(m_player.className() + ": no service client for the app profile");
        return;
    }
    client->send(identity::AppProfile::request(), m_player.whileShowing(),
                 [this](const net::ReplyVariables& reply) {
                     const auto profile = identity::AppProfile::fromReply(reply);
                     if (!profile) {
                         return;
                     }
                     // Both texts are set before the move, because the playing frame's set-up
                     // reads server for the address, and the channel player reads artnam for its
                     // stream name.
                     m_player.setText("artnam", profile->artName);
                     m_player.setText("server", profile->theServer);
                     m_player.gotoAndStop(kPlayingLabel);
                 });
}

std::string LiveServerLookup::serverAddress() const {
    return "rtmp://" + m_player.textOf("server");
}

} // namespace video
