#pragma once

// A real RTMP server for the live-stream tests, the demo hosts' own (nginx with its RTMP module), and a real
// publisher (ffmpeg looping a generated 320x240 picture and a tone, as the demo hosts publish), each started
// by the test on a free loopback port with its files in a temporary folder, and stopped when they go.

#include "QtTestSupport.h"
#include "demohosts/LiveServer.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace qttest {

// A port on 127.0.0.1 that nothing listens on now.
inline int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

inline void stopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

class RtmpTestServer {
public:
    // A name nobody publishes is answered NetStream.Play.StreamNotFound. False, with the reason in error(),
    // when the server does not run.
    bool start() {
        m_port = freeLoopbackPort();
        demohosts::LiveServer::Settings settings;
        settings.folder = m_dir.file("live");
        settings.port = m_port;
        m_server = std::make_unique<demohosts::LiveServer>(settings);
        return m_server->start();
    }
    std::string error() const { return m_server ? m_server->error() : std::string(); }

    // Starts publishing NAME and waits until ffmpeg is sending.
    bool publish(const std::string& name) {
        m_publisher.setProcessChannelMode(QProcess::MergedChannels);
        const std::vector<std::string> command = demohosts::LiveServer::publisherCommand(
            "ffmpeg", m_port, name, demohosts::LiveServer::Progress::Printed);
        QStringList arguments;
        for (auto argument = command.begin() + 1; argument != command.end(); ++argument) {
            arguments << QString::fromStdString(*argument);
        }
        m_publisher.start(QString::fromStdString(command.front()), arguments);
        if (!m_publisher.waitForStarted(5000)) {
            return false;
        }
        QByteArray seen;
        return waitUntil(
                   [&] {
                       seen += m_publisher.readAll();
                       return seen.contains("frame=") || m_publisher.state() == QProcess::NotRunning;
                   },
                   10000) &&
               m_publisher.state() == QProcess::Running;
    }

    void stopPublishing() { stopProcess(m_publisher); }
    void stopServer() {
        if (m_server) {
            m_server->stop();
        }
    }

    ~RtmpTestServer() {
        stopPublishing();
        stopServer();
    }

    int port() const { return m_port; }
    // The application address, as the app profile's server gives it after "rtmp://".
    std::string server() const { return "127.0.0.1:" + std::to_string(m_port) + "/live"; }
    std::string address() const { return "rtmp://" + server(); }

private:
    TempDir m_dir;
    std::unique_ptr<demohosts::LiveServer> m_server;
    QProcess m_publisher;
    int m_port = 0;
};

} // namespace qttest
