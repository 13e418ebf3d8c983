/*
 * Asks the network host for the app's profile and turns a "ready" reply into an AppProfile.
 */
#include "identity/AppProfile.h"

namespace identity {

std::optional<AppProfile> AppProfile::fromReply(const net::ReplyVariables& reply) {
    if (!reply.is("ads_flash", "ready")) {
        return std::nullopt;
    }
    // The values follow the order of the struct's fields; all five are strings, so the compiler
    // would not notice a swap.
    return AppProfile{reply.get("art_otherid"), reply.get("artname"), reply.get("album_appname"),
                      reply.get("sub_email"), reply.get("theserver")};
}

net::ServiceRequest AppProfile::request() {
    return net::ServiceRequest(net::Host::Network, "/get_swf.php").mayRepeat().field("parse_var", "swfff");
}

void AppProfile::fetch(net::ServiceClient& client, std::function<void(const AppProfile&)> onProfile) {
    // A refused reply is dropped without telling the caller.
    client.send(request(), [onProfile = std::move(onProfile)](const net::ReplyVariables& reply) {
        if (auto profile = fromReply(reply); profile && onProfile) {
            onProfile(*profile);
        }
    });
}

} // namespace identity
