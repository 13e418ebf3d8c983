#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace demohosts {

// The five hosts, in the order of their ports (base port + index).
enum class HostKind { AppServices = 0, Company = 1, Network = 2, Ads = 3, Radio = 4 };

inline constexpr std::array<HostKind, 5> kAllHosts = {HostKind::AppServices, HostKind::Company,
                                                      HostKind::Network, HostKind::Ads, HostKind::Radio};

std::string_view hostName(HostKind host);      // "AppServicesHost", ...
std::string_view hostShortName(HostKind host); // "app", "company", "network", "ads", "radio"
// Accepts the short name or the full setting name, in any letter case.
std::optional<HostKind> hostFromName(std::string_view name);

} // namespace demohosts
