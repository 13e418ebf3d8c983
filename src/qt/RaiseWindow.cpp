/*
 * Restores a window before raising it.
 */
#include "qt/RaiseWindow.h"

#include <QWidget>

namespace qtplatform {

void raiseWindow(QWidget& window) {
    // The other state bits are kept, so a maximised window stays maximised.
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace qtplatform
