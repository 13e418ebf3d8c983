/*
 * Looks for signs of a session bus from cheapest to dearest, environment, socket, then executable
 * search, stopping at the first found.
 */
#include "qt/SessionBusPresence.h"

#include <QByteArray>
#include <QStandardPaths>
#include <QString>
#include <QtGlobal>

#include <sys/stat.h>

namespace qtplatform {

bool SessionBusPresence::reachable() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return true;
    }
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (!runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &info) == 0 && S_ISSOCK(info.st_mode)) {
        return true;
    }
    // Without a display the && skips the search, as dbus-launch alone does not count.
    return !qEnvironmentVariableIsEmpty("DISPLAY") &&
           !QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty();
}

} // namespace qtplatform
