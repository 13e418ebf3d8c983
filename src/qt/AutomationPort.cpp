#include "qt/AutomationPort.h"

namespace qtplatform {

std::optional<quint16> AutomationPort::parseAddress(const QString& address, QString& error) {
    const qsizetype colon = address.lastIndexOf(':');
    if (colon < 0) {
        error = "automation address is 127.0.0.1:PORT";
        return std::nullopt;
    }
    if (address.left(colon) != "127.0.0.1") {
        error = "automation listens on 127.0.0.1 only, not on " + address.left(colon);
        return std::nullopt;
    }
    bool numeric = false;
    const uint port = address.mid(colon + 1).toUInt(&numeric);
    // 65536 would wrap to 0 in the cast below, and port 0 means any free port.
    if (!numeric || port > 65535) {
        error = "automation port must be a number from 0 to 65535";
        return std::nullopt;
    }
    return static_cast<quint16>(port);
}

} // namespace qtplatform
