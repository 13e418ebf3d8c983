#include "account/AlertResetNotice.h"

#include "net/ServiceClient.h"

namespace account {

AlertResetNotice::AlertResetNotice() {
    onFrame(1, [this] {
        stop();
        provided<net::ServiceClient>()->send(net::ServiceRequest(net::Host::Network, "/alert_notif_reset.php")
                                                 .field("parse_var", "alert_check"),
                                             [self = weakSelf(this)](const net::ReplyVariables& reply) {
                                                 auto notice = self.lock();
                                                 if (notice && notice->currentFrame() == 1 &&
                                                     reply.is("thememid", "not ready")) {
                                                     notice->gotoAndPlay(2);
                                                 }
                                             });
    });
    onFrame(6, [this] {
        stop();
        onClick("res", [this] { parentGotoAndStop("exit"); });
    });
}

std::vector<stage::ControlRequirement> AlertResetNotice::requiredControls() {
    return {{"res", stage::ControlKind::Button, {6, 6}}};
}

} // namespace account
