/*
 * Puts two ready-made position texts, unchanged, into a request whose fields are spelled latt and
 * lonn.
 */
#include "ads/PositionReport.h"

namespace ads {

net::ServiceRequest PositionReport::request(const std::string& latitude, const std::string& longitude) {
    return net::ServiceRequest(net::Host::Network, "/getmygeo.php")
        .field("requester", "geo")
        .field("latt", latitude)
        .field("lonn", longitude);
}

} // namespace ads
