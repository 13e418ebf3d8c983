#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace qtplatform {

// Receives the notification server's signals, which QtDBus delivers only to slots of a QObject.
class NotificationSignals : public QObject {
    Q_OBJECT

public:
    std::function<void(uint id, const QString& actionKey)> onAction;
    std::function<void(uint id)> onClosed;

public Q_SLOTS:
    void actionInvoked(uint id, const QString& actionKey) {
        if (onAction) {
            onAction(id, actionKey);
        }
    }
    void notificationClosed(uint id, uint reason) {
        Q_UNUSED(reason);
        if (onClosed) {
            onClosed(id);
        }
    }
};

} // namespace qtplatform
