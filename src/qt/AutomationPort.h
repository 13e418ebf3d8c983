#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace qtplatform {

// The automation port as the app sees it: its server lives in the network module, so that the app's own
// code names no socket class.
class AutomationPort {
public:
    using Answer = std::function<void(const QJsonObject&)>;
    // Carries out one command and answers it, now or later.
    using Commands = std::function<void(const QJsonObject& command, Answer answer)>;

    virtual ~AutomationPort() = default;

    // The answer to a command that failed.
    static QJsonObject failure(const QString& error) { return QJsonObject{{"ok", false}, {"error", error}}; }

    // Parses "127.0.0.1:PORT"; any other address is refused (nothing at all is opened then).
    static std::optional<quint16> parseAddress(const QString& address, QString& error);

    // Listens on 127.0.0.1:port (0 picks a free port); false with an error when it cannot.
    virtual bool listen(quint16 port, QString& error) = 0;
    virtual quint16 port() const = 0;
    // The secret a connection's first line must carry, in lower-case hex.
    virtual const QByteArray& secret() const = 0;
};

} // namespace qtplatform
