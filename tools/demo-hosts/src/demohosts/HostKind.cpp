/*
 * Maps each host to its full and short name and, the other way, turns a typed name back into a
 * host by trying the hosts in kAllHosts order.
 */
#include "demohosts/HostKind.h"

#include <algorithm>
#include <cctype>

namespace demohosts {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // Taking the character as unsigned char keeps bytes above 127 from reaching tolower as
    // negative values.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

} // namespace

std::string_view hostName(HostKind host) {
    switch (host) {
    case HostKind::AppServices:
        return "AppServicesHost";
    case HostKind::Company:
        return "CompanyHost";
    case HostKind::Network:
        return "NetworkHost";
    case HostKind::Ads:
        return "AdsHost";
    case HostKind::Radio:
        return "RadioHost";
    }
    // Reached only by a value outside the enumerators.
    return "";
}

std::string_view hostShortName(HostKind host) {
    switch (host) {
    case HostKind::AppServices:
        return "app";
    case HostKind::Company:
        return "company";
    case HostKind::Network:
        return "network";
    case HostKind::Ads:
        return "ads";
    case HostKind::Radio:
        return "radio";
    }
    return "";
}

std::optional<HostKind> hostFromName(std::string_view name) {
    const std::string wanted = lower(name);
    for (HostKind host : kAllHosts) {
        // "COMPANYHOST" becomes "companyhost" and matches the lowered full name; short names are
        // already lower case.
        if (wanted == hostShortName(host) || wanted == lower(hostName(host)))
            return host;
    }
    // One more spelling that neither name list yields.
    if (wanted == "appservices")
        return HostKind::AppServices;
    return std::nullopt;
}

} // namespace demohosts
