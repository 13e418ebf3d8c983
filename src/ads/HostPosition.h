#pragma once

#include "net/ServiceClient.h"

#include <string>

namespace stage {
class Clip;
}

namespace ads {

// The position the company host works out for the device. On "success" the screen's two texts take LAT and
// LON exactly as sent (empty ones empty the texts); any other reply, or none, leaves them as they are.
class HostPosition {
public:
    static net::ServiceRequest request();
    // Fills the texts of `screen` when the reply comes, if the screen still exists then.
    static void ask(stage::Clip& screen, const std::string& latText = "lat",
                    const std::string& lonText = "lon");
};

} // namespace ads
