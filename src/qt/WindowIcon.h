#pragma once

#include <QIcon>

namespace qtplatform {

// The app's icon for its windows, which the shell draws (never the stage): the PNG sizes the build rendered
// from the SVG into the resources under :/window-icon.
class WindowIcon {
public:
    static QIcon load();
};

} // namespace qtplatform
