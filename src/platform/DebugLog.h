#pragma once

#include <string_view>

namespace platform {

// Diagnostic lines for developers, never shown to the fan. A category names the subsystem ("net", "stage",
// "account", ...). Lines must never carry the member credential or a password.
class DebugLog {
public:
    virtual ~DebugLog() = default;
    virtual void write(std::string_view category, std::string_view line) = 0;
};

} // namespace platform
