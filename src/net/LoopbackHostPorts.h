#pragma once

#include "net/HostBaseUrls.h"

#include <optional>
#include <string>

namespace net {

// The hook behind artist-app's --hosts-base-port, for whole-app tests that each run their own demo hosts on
// free ports. The five hosts move to basePort..basePort+4 on 127.0.0.1, in their usual order.
//
// Only a build whose five hosts are exactly the loopback defaults (http://127.0.0.1:47801 .. 47805) can be
// moved, and only to other loopback ports: a build configured with real hosts refuses (nullopt), so the hook
// can never send a release build's traffic to another machine.
class LoopbackHostPorts {
public:
    static constexpr int kDefaultBasePort = 47801;
    static constexpr int kHostCount = 5;

    // Nullopt when `built` is not the loopback default set or basePort..basePort+4 is not a port range.
    static std::optional<HostBaseUrls> move(const HostBaseUrls& built, int basePort);
    // A URL on one of the default loopback ports (the push provider, the analytics collector), moved the same
    // way; any other URL comes back as it is.
    static std::string moveUrl(const std::string& url, int basePort);
};

} // namespace net
