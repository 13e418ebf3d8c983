/*
 * Waits on the check frame while it asks the network host whether the notice is due, and plays on
 * only when thememid is "not ready"; with another answer, or none, it stays there.
 */
#include "account/AlertResetNotice.h"

#include "net/ServiceClient.h"

namespace account {

AlertResetNotice::AlertResetNotice() {
    onFrame("check", [this] {
        stop();
        provided<net::ServiceClient>()->send(net::ServiceRequest(net::Host::Network, "/alert_notif_reset.php")
                                                 .field("parse_var", "alert_check"),
                                             whileAlive(), [this](const net::ReplyVariables& reply) {
                                                 // The request is tied to the clip and not to the
                                                 // frame, so an answer that arrives after check has
                                                 // been left must not move the clip.
                                                 if (currentLabel() == "check" &&
                                                     reply.is("thememid", "not ready")) {
                                                     gotoAndPlay("rising");
                                                 }
                                             });
    });
    onFrame("shown", [this] {
        stop();
        onClick("res", [this] { parentGotoAndStop("exit"); });
    });
}

std::vector<std::string> AlertResetNotice::requiredLabels() {
    return {"check", "rising", "shown"};
}

std::vector<stage::ControlRequirement> AlertResetNotice::requiredControls() {
    return {{"res", stage::ControlKind::Button, {6, 6}}};
}

} // namespace account
