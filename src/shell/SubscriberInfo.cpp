/*
 * Turns a network reply into a subscriber record and files it under shared keys. The order is
 * request(), then fromReply() on the answer, then storeIn() if there is a record.
 */
#include "shell/SubscriberInfo.h"

namespace shell {

net::ServiceRequest SubscriberInfo::request(const std::string& artistId) {
    return net::ServiceRequest(net::Host::Network, "/get_swf2.php")
        .mayRepeat()
        .field("parse_var", "swfff5")
        .field("app_id", artistId);
}

// Only the ready flag is tested, so a ready reply gives a record whatever its five fields hold.
std::optional<SubscriberInfo> SubscriberInfo::fromReply(const net::ReplyVariables& reply) {
    if (!reply.is("ads_flash", "ready")) {
        return std::nullopt;
    }
    return SubscriberInfo{reply.get("subid"), reply.get("subnam"), reply.get("sub_email"),
                          reply.get("sub_State"), reply.get("alertcode")};
}

void SubscriberInfo::storeIn(identity::SharedValues& values) const {
    values.set(identity::keys::Global_sid, subscriberId);
    values.set(identity::keys::Global_subnam, name);
    values.set(identity::keys::Global_subemal, email);
    values.set(identity::keys::Global_subeState, state);
    values.set(identity::keys::Global_sub_GOOGLE_ALERT, alertCode);
}

} // namespace shell
