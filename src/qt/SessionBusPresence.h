#pragma once

namespace qtplatform {

// Whether a session bus can be reached at all, told without connecting: libdbus finds one through
// DBUS_SESSION_BUS_ADDRESS, the socket systemd makes in XDG_RUNTIME_DIR, or by starting one on the X display
// with dbus-launch. With none of them every connection fails anyway, and asking first costs Qt's D-Bus
// manager thread and its libraries (a few milliseconds, and most of a megabyte for as long as the app runs).
class SessionBusPresence {
public:
    static bool reachable();
};

} // namespace qtplatform
