/*
 * Asks the company host for a position and copies the answer into two texts of a screen; without a
 * service client it only writes a log line.
 */
#include "ads/HostPosition.h"

#include "platform/stage/Clip.h"

namespace ads {

net::ServiceRequest HostPosition::request() {
    return net::ServiceRequest(net::Host::Company, "/getmygeo.php").mayRepeat().field("post_code", "getgeo");
}

void HostPosition::ask(stage::Clip& screen, const std::string& latText, const std::string& lonText) {
    auto* client = screen.provided<net::ServiceClient>();
    if (!client) {
        screen.log(screen.className() + ": no service client to ask for the host position");
        return;
    }
    // The reply comes later, so the text names are captured by copy, and whileAlive keeps the
    // lambda from using the raw owner pointer once the clip is gone.
    client->send(request(), screen.whileAlive(),
                 [owner = &screen, latText, lonText](const net::ReplyVariables& reply) {
                     if (!reply.is("replyMsg", "success")) {
                         return;
                     }
                     owner->setText(latText, reply.get("LAT"));
                     owner->setText(lonText, reply.get("LON"));
                 });
}

} // namespace ads
