#pragma once

#include "qt/AutomationDriver.h"

#include <QTcpServer>

#include <deque>
#include <map>
#include <memory>
#include <optional>

class QTcpSocket;

namespace qtplatform {

// The automation port: one JSON object per line each way, on the loopback interface only. Commands from one
// connection are carried out one at a time, in order, so answers come back in the order they were asked.
class AutomationServer {
public:
    static constexpr qsizetype kMaxLineBytes = 1 << 20;

    explicit AutomationServer(AutomationDriver& driver);
    ~AutomationServer();

    // Parses "127.0.0.1:PORT"; any other address is refused (nothing at all is opened then).
    static std::optional<quint16> parseAddress(const QString& address, QString& error);
    // Listens on 127.0.0.1:port (0 picks a free port); false with an error when it cannot.
    bool listen(quint16 port, QString& error);
    quint16 port() const { return m_server.serverPort(); }

private:
    struct Connection {
        QTcpSocket* socket = nullptr;
        QByteArray buffer;
        std::deque<QByteArray> queue;
        bool busy = false;
    };

    void accept();
    void readFrom(QTcpSocket* socket);
    void runNext(QTcpSocket* socket);
    void reply(QTcpSocket* socket, const QJsonObject& answer);

    AutomationDriver& m_driver;
    QTcpServer m_server;
    std::map<QTcpSocket*, Connection> m_connections;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace qtplatform
