#pragma once

class QWidget;

namespace qtplatform {

// Brings the window to the fan: out of the taskbar if minimised, shown, on top and with the focus.
void raiseWindow(QWidget& window);

} // namespace qtplatform
