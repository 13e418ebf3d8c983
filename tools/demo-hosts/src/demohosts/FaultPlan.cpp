/*
 * Parses fault rules into Fault values and picks those that apply to a request. A rule narrows by
 * host or by path, not both, and a rule without a scope applies everywhere. Nothing is injected
 * here: match() only returns the faults for its caller to act on.
 */
#include "demohosts/FaultPlan.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

namespace demohosts {

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

} // namespace

Fault FaultPlan::parse(std::string_view rule) {
    Fault fault;
    std::string_view kind = rule;
    // Splits at the last colon, so a path may contain colons itself: "/a:b:drop" gives the scope
    // "/a:b" and the kind "drop".
    const std::size_t colon = rule.rfind(':');
    if (colon != std::string_view::npos) {
        const std::string_view scope = rule.substr(0, colon);
        kind = rule.substr(colon + 1);
        if (scope.empty())
            throw std::invalid_argument("fault '" + std::string(rule) + "': empty scope before ':'");
        if (scope.front() == '/') {
            fault.path = std::string(scope);
        } else if (auto host = hostFromName(scope)) {
            fault.host = host;
        } else {
            throw std::invalid_argument("fault '" + std::string(rule) + "': unknown host '" +
                                        std::string(scope) +
                                        "' (app, company, network, ads, radio, or a path beginning with /)");
        }
    }
    const std::string k = lower(kind);
    if (k.rfind("delay=", 0) == 0) {
        const std::string_view number = kind.substr(6);
        long ms = -1;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), ms);
        // Requiring the parse to reach the end rejects trailing text such as "50ms"; an empty
        // number fails through ec.
        if (ec != std::errc() || end != number.data() + number.size() || ms < 0 || ms > 600000)
            throw std::invalid_argument("fault '" + std::string(rule) +
                                        "': delay wants 0 to 600000 milliseconds");
        fault.kind = FaultKind::Delay;
        fault.delayMs = ms;
    } else if (k == "drop") {
        fault.kind = FaultKind::Drop;
    } else if (k == "malformed") {
        fault.kind = FaultKind::Malformed;
    } else if (k == "no-status") {
        fault.kind = FaultKind::NoStatus;
    } else if (k == "http500") {
        fault.kind = FaultKind::Http500;
    } else {
        throw std::invalid_argument("fault '" + std::string(rule) +
                                    "': unknown kind (delay=MS, drop, malformed, no-status, http500)");
    }
    return fault;
}

// An unset host or empty path matches anything, while a set path must be equal, not just a prefix.
// Several faults can match, and they come back in the order they were added.
std::vector<Fault> FaultPlan::match(HostKind host, std::string_view path) const {
    std::vector<Fault> out;
    for (const Fault& f : m_faults) {
        if (f.host && *f.host != host)
            continue;
        if (!f.path.empty() && f.path != path)
            continue;
        out.push_back(f);
    }
    return out;
}

} // namespace demohosts
