#pragma once

#include "net/ServiceClient.h"

#include <optional>
#include <string>

namespace ads {

// Tells the ads host that the fan tapped an advert. Sent on every tap, before the advertiser's page opens;
// its reply is not read.
class ClickReport {
public:
    // A screen advert's tap; passEmail only where the placement sends one.
    static net::ServiceRequest screen(const std::string& adName, const std::string& artistName,
                                      const std::string& appType,
                                      const std::optional<std::string>& passEmail);
    // An exit advert's tap: its own endpoint, the app kind as Apptype and Page "Exit".
    static net::ServiceRequest exit(const std::string& adName, const std::string& artistName,
                                    const std::string& appType);
};

} // namespace ads
