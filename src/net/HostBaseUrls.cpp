/*
 * Holds the base addresses by host and joins paths to them.
 */
#include "net/HostBaseUrls.h"

#include "AppConfig.h"

namespace net {

HostBaseUrls HostBaseUrls::fromBuild() {
    // Filled by position, so the order must follow the struct's fields; swapped strings would
    // still compile.
    return HostBaseUrls{config::kAppServicesHost, config::kCompanyHost, config::kNetworkHost,
                        config::kAdsHost, config::kRadioHost};
}

const std::string& HostBaseUrls::base(Host host) const {
    switch (host) {
    case Host::AppServices:
        return appServicesHost;
    case Host::Company:
        return companyHost;
    case Host::Network:
        return networkHost;
    case Host::Ads:
        return adsHost;
    case Host::Radio:
        return radioHost;
    }
    // Reached only by a value outside the enumerators.
    return appServicesHost;
}

std::string HostBaseUrls::url(Host host, std::string_view path) const {
    return base(host) + std::string(path);
}

} // namespace net
