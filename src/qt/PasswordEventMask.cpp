#include "qt/PasswordEventMask.h"

#include <QAccessibleInterface>

#include <memory>

namespace qtplatform {
namespace {

QAccessible::UpdateHandler& previousHandler() {
    static QAccessible::UpdateHandler previous = nullptr;
    return previous;
}

QString bullets(const QString& text) {
    return QString(text.size(), QChar(0x25CF));
}

void maskingHandler(QAccessibleEvent* event);

// Qt calls either an installed handler or its platform bridge: with none before ours, the event goes to the
// bridge through Qt's own path, with ours out of the way for that one call.
void passOn(QAccessibleEvent* event) {
    if (QAccessible::UpdateHandler previous = previousHandler()) {
        previous(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(maskingHandler);
}

void maskingHandler(QAccessibleEvent* event) {
    // A table's model change is applied to its interface before the handler is called, and passing it
    // through Qt's path again would apply it twice: it stops here. The app has no item views to send one.
    if (event->type() == QAccessible::TableModelChanged && !previousHandler()) {
        return;
    }
    if (auto masked = PasswordEventMask::maskedCopy(*event)) {
        passOn(masked.get());
        return;
    }
    passOn(event);
}

} // namespace

void PasswordEventMask::install() {
    static const bool installed = [] {
        previousHandler() = QAccessible::installUpdateHandler(maskingHandler);
        return true;
    }();
    (void)installed;
}

std::unique_ptr<QAccessibleEvent> PasswordEventMask::maskedCopy(QAccessibleEvent& event) {
    const QAccessible::Event type = event.type();
    if (type != QAccessible::TextInserted && type != QAccessible::TextRemoved &&
        type != QAccessible::TextUpdated) {
        return nullptr;
    }
    QAccessibleInterface* iface = event.accessibleInterface();
    if (!iface || !iface->state().passwordEdit) {
        return nullptr;
    }
    switch (type) {
    case QAccessible::TextInserted: {
        const auto& inserted = static_cast<QAccessibleTextInsertEvent&>(event);
        return std::make_unique<QAccessibleTextInsertEvent>(iface, inserted.changePosition(),
                                                            bullets(inserted.textInserted()));
    }
    case QAccessible::TextRemoved: {
        const auto& removed = static_cast<QAccessibleTextRemoveEvent&>(event);
        return std::make_unique<QAccessibleTextRemoveEvent>(iface, removed.changePosition(),
                                                            bullets(removed.textRemoved()));
    }
    default: {
        const auto& updated = static_cast<QAccessibleTextUpdateEvent&>(event);
        return std::make_unique<QAccessibleTextUpdateEvent>(
            iface, updated.changePosition(), bullets(updated.textRemoved()), bullets(updated.textInserted()));
    }
    }
}

} // namespace qtplatform
