#pragma once

#include "demohosts/HostKind.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace demohosts {

enum class FaultKind { Delay, Drop, Malformed, NoStatus, Http500 };

// One injected fault: [scope ":"] kind, the scope a host name or a path beginning with "/".
struct Fault {
    std::optional<HostKind> host; // set: only this host
    std::string path;             // non-empty: only this path (on every host that serves it)
    FaultKind kind = FaultKind::Delay;
    long delayMs = 0;
};

// The faults a run was started with (--fault, repeatable). Grammar in the README:
//   RULE  = [SCOPE ":"] KIND
//   SCOPE = host name (app, company, network, ads, radio, or AppServicesHost ...) | "/" path
//   KIND  = "delay=" milliseconds | "drop" | "malformed" | "no-status" | "http500"
class FaultPlan {
public:
    // Throws std::invalid_argument with a readable message for a bad rule.
    static Fault parse(std::string_view rule);

    void add(Fault fault) { m_faults.push_back(std::move(fault)); }
    bool empty() const { return m_faults.empty(); }
    std::vector<Fault> match(HostKind host, std::string_view path) const;

private:
    std::vector<Fault> m_faults;
};

} // namespace demohosts
