#pragma once

#include "identity/SharedValues.h"
#include "net/ReplyVariables.h"
#include "net/ServiceRequest.h"

#include <optional>
#include <string>

namespace shell {

// Who the app's subscriber is, as the network host answers it when the main part starts.
struct SubscriberInfo {
    std::string subscriberId;
    std::string name;
    std::string email;
    std::string state;
    std::string alertCode;

    static net::ServiceRequest request(const std::string& artistId);
    // Nothing unless ads_flash is "ready".
    static std::optional<SubscriberInfo> fromReply(const net::ReplyVariables& reply);
    void storeIn(identity::SharedValues& values) const;
};

} // namespace shell
