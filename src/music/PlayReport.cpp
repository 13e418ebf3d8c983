/*
 * Posts the title and artist id of a song to one of two hosts; the radio's report passes no reply
 * handler, while the album's can bring back a count of likes.
 */
#include "music/PlayReport.h"

namespace music::PlayReport {

void sendRadio(net::ServiceClient& client, const std::string& title, const std::string& artistId) {
    client.send(net::ServiceRequest(net::Host::Network, "/putstat_radio.php")
                    .field("requester", "the_nameAPP")
                    .field("song_name", title)
                    .field("streamID", artistId));
}

void sendAlbum(net::ServiceClient& client, const std::string& artistId, const std::string& title,
               const stage::CallbackScope& scope, std::function<void(const std::string& likes)> onLikes) {
    client.send(net::ServiceRequest(net::Host::AppServices, "/songplays.php")
                    .field("requester", "songplay")
                    .field("memid", artistId)
                    .field("song", title),
                scope, [onLikes = std::move(onLikes)](const net::ReplyVariables& reply) {
                    // An empty onLikes is allowed and checked here, since calling an empty
                    // std::function throws. A reply that is not "ready" is dropped without a word.
                    if (onLikes && reply.is("notes", "ready")) {
                        onLikes(reply.get("likss"));
                    }
                });
}

} // namespace music::PlayReport
