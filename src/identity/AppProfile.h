#pragma once

#include "net/ReplyVariables.h"
#include "net/ServiceClient.h"

#include <functional>
#include <optional>
#include <string>

namespace identity {

// The profile the network host holds for this app. The request names nothing but its role field.
struct AppProfile {
    std::string artOtherId; // the id under which products, albums and their files are stored
    std::string artName;
    std::string albumAppName;
    std::string subEmail;
    std::string theServer; // the live-stream server

    // Nothing unless ads_flash is "ready".
    static std::optional<AppProfile> fromReply(const net::ReplyVariables& reply);
    static net::ServiceRequest request();
    // Sends the request; onProfile runs only for a reply that counts.
    static void fetch(net::ServiceClient& client, std::function<void(const AppProfile&)> onProfile);
};

} // namespace identity
