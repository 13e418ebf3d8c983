/*
 * Serves JSON commands line by line to local clients that first prove they know the secret made at
 * construction. Bytes go from accept to readFrom, which holds them in the connection's buffer
 * until greet has passed the first line, then cuts them into a queue of lines. runNext takes one
 * line at a time and hands it to m_commands, and the answer's callback sends the reply and
 * schedules the next line. The map entry keyed by the socket holds this state and goes when the
 * socket disconnects, so later steps look it up again instead of keeping a reference.
 */
#include "qt/network/AutomationServer.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRandomGenerator>
#include <QTcpSocket>

#include <sodium.h>

#include <array>

namespace qtplatform {
namespace {

QByteArray randomSecret() {
    // 32 bytes are filled as 8 words of 4 bytes, and the hex form is 64 characters long.
    std::array<quint32, AutomationServer::kSecretBytes / sizeof(quint32)> words{};
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    return QByteArray(reinterpret_cast<const char*>(words.data()), AutomationServer::kSecretBytes).toHex();
}

// Takes as long for a near miss as for a wild guess, so the answer's timing tells nothing of the secret.
bool sameSecret(const QByteArray& given, const QByteArray& secret) {
    // The sizes are compared first because sodium_memcmp reads secret.size() bytes from both
    // sides.
    return given.size() == secret.size() &&
           sodium_memcmp(given.constData(), secret.constData(), static_cast<size_t>(secret.size())) == 0;
}

const QString kHelloWanted =
    QStringLiteral("the first line must be {\"cmd\":\"hello\",\"secret\":...} with this run's secret");

} // namespace

AutomationServer::AutomationServer(Commands commands, platform::DebugLog& log)
    : m_commands(std::move(commands)), m_log(log), m_secret(randomSecret()) {
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
}

AutomationServer::~AutomationServer() {
    *m_alive = false;
    // The sockets' signals are cut first, so that no handler erases from m_connections during this
    // loop or calls into a server that is going away.
    for (auto& [socket, connection] : m_connections) {
        socket->disconnect();
        socket->deleteLater();
    }
}

bool AutomationServer::listen(quint16 port, QString& error) {
    // Port 0 lets the system choose a free port, which port() then reports. The error is written
    // only on failure.
    if (!m_server.listen(QHostAddress(QHostAddress::LocalHost), port)) {
        error = m_server.errorString();
        return false;
    }
    return true;
}

void AutomationServer::accept() {
    // One newConnection signal can stand for several waiting clients, so the loop takes them until
    // none is left.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_connections[socket].socket = socket;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { readFrom(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            m_connections.erase(socket);
            socket->deleteLater();
        });
    }
}

void AutomationServer::readFrom(QTcpSocket* socket) {
    auto it = m_connections.find(socket);
    if (it == m_connections.end()) {
        return;
    }
    Connection& connection = it->second;
    // What a refused client still sends is read and dropped, so it reaches neither the buffer nor
    // the queue.
    if (connection.refused) {
        socket->readAll();
        return;
    }
    connection.buffer += socket->readAll();
    if (!connection.greeted && !greet(socket, connection)) {
        return;
    }
    qsizetype end;
    while ((end = connection.buffer.indexOf('\n')) >= 0) {
        // Every line is answered, an empty one too (with an error), so a client never waits for nothing.
        connection.queue.push_back(connection.buffer.left(end).trimmed());
        connection.buffer.remove(0, end + 1);
    }
    // Only an unfinished line is left in the buffer by now, so this bounds what is held while
    // waiting for its newline.
    if (connection.buffer.size() > kMaxLineBytes) {
        reply(socket, failure("line too long"));
        socket->disconnectFromHost();
        return;
    }
    runNext(socket);
}

bool AutomationServer::greet(QTcpSocket* socket, Connection& connection) {
    // A JSON object is all a hello can start with: "POST / HTTP/1.1" is refused at its first byte.
    const QByteArray start = connection.buffer.trimmed();
    if (!start.isEmpty() && !start.startsWith('{')) {
        refuse(socket, connection, kHelloWanted);
        return false;
    }
    const qsizetype end = connection.buffer.indexOf('\n');
    // Without a newline the hello may still be arriving, so false here means wait, unless the size
    // bound is passed. A blank first line does have its newline and is refused below as no hello.
    if (end < 0) {
        if (connection.buffer.size() > kMaxHelloBytes) {
            refuse(socket, connection, kHelloWanted);
        }
        return false;
    }
    const QByteArray line = connection.buffer.left(end).trimmed();
    // Only the hello is removed. If a command came in the same read, it stays in the buffer and
    // readFrom queues it next.
    connection.buffer.remove(0, end + 1);
    if (!isHello(line)) {
        refuse(socket, connection, kHelloWanted);
        return false;
    }
    connection.greeted = true;
    reply(socket, QJsonObject{{"ok", true}});
    return true;
}

bool AutomationServer::isHello(const QByteArray& line) const {
    // Broken JSON gives an empty object and a secret that is no string gives an empty one, so both
    // fail the comparisons without a check of their own.
    const QJsonObject hello = QJsonDocument::fromJson(line).object();
    return hello.value("cmd").toString() == QStringLiteral("hello") &&
           sameSecret(hello.value("secret").toString().toLatin1(), m_secret);
}

void AutomationServer::refuse(QTcpSocket* socket, Connection& connection, const QString& why) {
    m_log.write("automation", "a connection was closed: " + why.toStdString());
    connection.refused = true;
    connection.buffer.clear();
    connection.queue.clear();
    reply(socket, failure(why));
    // This can emit disconnected at once and erase the connection, so callers must return without
    // touching it again.
    socket->disconnectFromHost();
}

void AutomationServer::runNext(QTcpSocket* socket) {
    auto it = m_connections.find(socket);
    // While a command is out, new lines only queue up; its callback starts the next one.
    if (it == m_connections.end() || it->second.busy || it->second.queue.empty()) {
        return;
    }
    Connection& connection = it->second;
    const QByteArray line = std::move(connection.queue.front());
    connection.queue.pop_front();
    if (line.isEmpty()) {
        reply(socket, failure("empty line: a command is one JSON object"));
        runNext(socket);
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        reply(socket, failure("not a JSON object"));
        runNext(socket);
        return;
    }
    // A hello again later is checked as the first was: a wrong secret ends the connection.
    if (document.object().value("cmd").toString() == QStringLiteral("hello")) {
        if (!isHello(line)) {
            refuse(socket, connection, "a hello with a wrong secret");
            return;
        }
        reply(socket, QJsonObject{{"ok", true}});
        runNext(socket);
        return;
    }
    // Set before the call, because m_commands may answer before it returns and the callback clears
    // it.
    connection.busy = true;
    std::weak_ptr<bool> alive = m_alive;
    // The answer may come after the server or the client has gone: the weak pointer expires with
    // m_alive, and a closed socket is no longer in the map.
    m_commands(document.object(), [this, alive, socket](const QJsonObject& answer) {
        if (alive.expired()) {
            return;
        }
        auto found = m_connections.find(socket);
        if (found == m_connections.end()) {
            return;
        }
        found->second.busy = false;
        reply(socket, answer);
        // Later commands run from the event loop, so a quick answer never nests inside the one before.
        QMetaObject::invokeMethod(
            socket,
            [this, alive, socket] {
                if (!alive.expired()) {
                    runNext(socket);
                }
            },
            Qt::QueuedConnection);
    });
}

void AutomationServer::reply(QTcpSocket* socket, const QJsonObject& answer) {
    // Compact JSON has no raw newline, even inside strings, so the one added here marks the end of
    // the answer.
    QByteArray line = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    line += '\n';
    socket->write(line);
    socket->flush();
}

} // namespace qtplatform
