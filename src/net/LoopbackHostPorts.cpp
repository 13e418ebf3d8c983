/*
 * Shifts the default loopback addresses to another run of ports by position: what sits at
 * kDefaultBasePort + i goes to basePort + i. move() converts the whole set of hosts or none of it,
 * while moveUrl() converts one URL and keeps what follows the port. Both build addresses with
 * loopbackBase().
 */
#include "net/LoopbackHostPorts.h"

namespace net {
namespace {

const std::string kLoopbackPrefix = "http://127.0.0.1:";

std::string loopbackBase(int port) {
    return kLoopbackPrefix + std::to_string(port);
}

bool isPortRange(int basePort) {
    // The last port used is basePort + 4, so 65531 is the highest base accepted.
    return basePort >= 1 && basePort + LoopbackHostPorts::kHostCount - 1 <= 65535;
}

} // namespace

std::optional<HostBaseUrls> LoopbackHostPorts::move(const HostBaseUrls& built, int basePort) {
    // The index is the port offset: Host::Ads, at index 3, must stand on 47804 or the whole move
    // is refused.
    const Host order[kHostCount] = {Host::AppServices, Host::Company, Host::Network, Host::Ads, Host::Radio};
    for (int i = 0; i < kHostCount; ++i) {
        if (built.base(order[i]) != loopbackBase(kDefaultBasePort + i)) {
            return std::nullopt;
        }
    }
    if (!isPortRange(basePort)) {
        return std::nullopt;
    }
    return HostBaseUrls{loopbackBase(basePort), loopbackBase(basePort + 1), loopbackBase(basePort + 2),
                        loopbackBase(basePort + 3), loopbackBase(basePort + 4)};
}

std::string LoopbackHostPorts::moveUrl(const std::string& url, int basePort) {
    if (!isPortRange(basePort) || url.compare(0, kLoopbackPrefix.size(), kLoopbackPrefix) != 0) {
        return url;
    }
    for (int i = 0; i < kHostCount; ++i) {
        const std::string base = loopbackBase(kDefaultBasePort + i);
        const bool portEnds = url.size() == base.size() || url[base.size()] == '/';
        if (url.compare(0, base.size(), base) == 0 && portEnds) {
            return loopbackBase(basePort + i) + url.substr(base.size());
        }
    }
    return url;
}

} // namespace net
