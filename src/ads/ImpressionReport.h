#pragma once

#include "net/ServiceClient.h"

#include <string>

namespace ads {

// Tells the ads host that an advert was shown. Sent once, when the advert's reply arrives; its reply is not
// read and a lost report is not repeated. Exit adverts report to the same endpoint.
class ImpressionReport {
public:
    static net::ServiceRequest request(const std::string& adName);
    static void send(net::ServiceClient& client, const std::string& adName) { client.send(request(adName)); }
};

} // namespace ads
