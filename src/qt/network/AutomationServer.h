#pragma once

#include "platform/DebugLog.h"
#include "qt/AutomationPort.h"

#include <QTcpServer>

#include <deque>
#include <map>
#include <memory>
#include <optional>

class QTcpSocket;

namespace qtplatform {

// The automation port: one JSON object per line each way, on the loopback interface only. Commands from one
// connection are carried out one at a time, in order, so answers come back in the order they were asked.
//
// Any local process, and any web page the machine shows (a no-cors fetch or a text/plain form post), can
// reach a loopback port, so a connection must first prove it was told the port's secret: its first line is
// {"cmd":"hello","secret":S}. Anything else first (an HTTP request line among it) is answered with an error
// and the connection closed at once, before any of its later lines is read as a command.
class AutomationServer : public AutomationPort {
public:
    static constexpr qsizetype kMaxLineBytes = 1 << 20;
    // A hello is short: more than this before its newline is no client of ours.
    static constexpr qsizetype kMaxHelloBytes = 4096;
    static constexpr int kSecretBytes = 32;

    // Makes a fresh secret from the system's random source.
    AutomationServer(Commands commands, platform::DebugLog& log);
    ~AutomationServer() override;

    bool listen(quint16 port, QString& error) override;
    quint16 port() const override { return m_server.serverPort(); }
    // The secret as the hello carries it: kSecretBytes in lower-case hex.
    const QByteArray& secret() const override { return m_secret; }

private:
    struct Connection {
        QTcpSocket* socket = nullptr;
        QByteArray buffer;
        std::deque<QByteArray> queue;
        bool busy = false;
        bool greeted = false;
        bool refused = false;
    };

    void accept();
    void readFrom(QTcpSocket* socket);
    // Takes the first line off the buffer once it is complete; false when the connection may not go on (yet).
    bool greet(QTcpSocket* socket, Connection& connection);
    bool isHello(const QByteArray& line) const;
    void refuse(QTcpSocket* socket, Connection& connection, const QString& why);
    void runNext(QTcpSocket* socket);
    void reply(QTcpSocket* socket, const QJsonObject& answer);

    Commands m_commands;
    platform::DebugLog& m_log;
    QByteArray m_secret;
    QTcpServer m_server;
    std::map<QTcpSocket*, Connection> m_connections;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace qtplatform
