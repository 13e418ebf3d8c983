#pragma once

#include "net/ServiceClient.h"
#include "platform/stage/CallbackScope.h"

#include <functional>
#include <string>

namespace music {

// Tells the hosts which song has started. Reports are sent once and never repeated; a lost one stays lost.
namespace PlayReport {

// The radio's report. `streamID` carries the song's artist id, as the network host expects; its reply
// (`myid_art`) is not read.
void sendRadio(net::ServiceClient& client, const std::string& title, const std::string& artistId);

// The album song list's report; onLikes receives `likss` when the reply's `notes` is "ready", while the
// scope is live.
void sendAlbum(net::ServiceClient& client, const std::string& artistId, const std::string& title,
               const stage::CallbackScope& scope, std::function<void(const std::string& likes)> onLikes);

} // namespace PlayReport
} // namespace music
