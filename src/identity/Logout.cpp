/*
 * Posts the logout and, once the host confirms it, replaces the stored credential; the reply
 * handler keeps its own copies of store and callback until then.
 */
#include "identity/Logout.h"

namespace identity {

net::ServiceRequest Logout::request() {
    return net::ServiceRequest(net::Host::Network, "/logout_app.php").field("post_code", "log_out");
}

void Logout::send(net::ServiceClient& client, LocalStore store, std::function<void()> onLoggedOut) {
    client.send(request(),
                [store, onLoggedOut = std::move(onLoggedOut)](const net::ReplyVariables& reply) mutable {
                    if (!reply.is("replyMsg", "success")) {
                        return;
                    }
                    // A failed write skips the callback too, and the callback may be empty.
                    if (store.storeCredential(MemberCredential::kLoggedOut) && onLoggedOut) {
                        onLoggedOut();
                    }
                });
}

} // namespace identity
