#pragma once

#include "identity/LocalStore.h"
#include "net/ServiceClient.h"

#include <functional>

namespace identity {

// Logs the member out at the network host. Only a reply "success" stores "0" as the credential; any other
// reply, or none, leaves the stored value as it was.
class Logout {
public:
    static net::ServiceRequest request();
    // The store must outlive the reply; the app's stores live as long as the platform.
    static void send(net::ServiceClient& client, LocalStore store, std::function<void()> onLoggedOut = {});
};

} // namespace identity
