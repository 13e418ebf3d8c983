#pragma once

#include <string>
#include <string_view>

namespace net {

enum class Host { AppServices, Company, Network, Ads, Radio };

// The five base URLs (scheme and host, no trailing slash) that every request and media URL starts with.
struct HostBaseUrls {
    std::string appServicesHost;
    std::string companyHost;
    std::string networkHost;
    std::string adsHost;
    std::string radioHost;

    // The hosts this build was configured with.
    static HostBaseUrls fromBuild();

    const std::string& base(Host host) const;
    // Base URL followed by a path that begins with "/".
    std::string url(Host host, std::string_view path) const;
};

} // namespace net
