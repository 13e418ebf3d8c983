#pragma once

#include <QAccessible>

#include <memory>

namespace qtplatform {

// Masks what is typed in a password field from every listener on the accessibility bus. Qt's line edit
// tells readers of each insertion and removal with the very characters, password or not, and its AT-SPI
// bridge passes them on as they are; only the field's own text is masked. This handler, installed once for
// the process, gives such events bullets in place of the characters and passes every other event on
// unchanged.
class PasswordEventMask {
public:
    static void install();

    // The event a reader may hear for this one: a masked copy for a password field's text, else null (the
    // event goes as it is).
    static std::unique_ptr<QAccessibleEvent> maskedCopy(QAccessibleEvent& event);
};

} // namespace qtplatform
