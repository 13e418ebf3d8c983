#pragma once

#include <QDBusMessage>
#include <QObject>

#include <vector>

namespace qttest {

// Keeps every bus signal it is connected to (QtDBus delivers signals only to slots).
class BusSignalRecorder : public QObject {
    Q_OBJECT

public:
    std::vector<QDBusMessage> received;

public Q_SLOTS:
    void receive(const QDBusMessage& message) { received.push_back(message); }
};

} // namespace qttest
