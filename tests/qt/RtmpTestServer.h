#pragma once

// A real RTMP server for the live-stream tests (nginx with its RTMP module) and a real publisher (ffmpeg
// looping a generated 320x240 picture and a tone), each started by the test on a free loopback port with its
// files in a temporary folder, and stopped when they go.

#include "QtTestSupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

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

inline bool connectsTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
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
    // idleStreams false: a name nobody publishes is answered NetStream.Play.StreamNotFound.
    bool start(bool idleStreams = false) {
        m_port = freeLoopbackPort();
        std::ofstream config(m_dir.file("nginx.conf"));
        config << "load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;\n"
               << "daemon off;\nmaster_process off;\n"
               << "pid " << m_dir.file("nginx.pid") << ";\n"
               << "error_log " << m_dir.file("error.log") << " warn;\n"
               << "events { worker_connections 64; }\n"
               << "rtmp { server { listen 127.0.0.1:" << m_port << "; chunk_size 4096;\n"
               << "  application live { live on; idle_streams " << (idleStreams ? "on" : "off")
               << "; } } }\n";
        config.close();
        m_nginx.setProcessChannelMode(QProcess::MergedChannels);
        m_nginx.start("nginx", {"-p", QString::fromStdString(m_dir.path()), "-e",
                                QString::fromStdString(m_dir.file("error.log")), "-c",
                                QString::fromStdString(m_dir.file("nginx.conf"))});
        if (!m_nginx.waitForStarted(5000)) {
            return false;
        }
        return waitUntil([&] { return connectsTo(m_port) || m_nginx.state() == QProcess::NotRunning; },
                         5000) &&
               m_nginx.state() == QProcess::Running;
    }

    // Starts publishing NAME and waits until ffmpeg is sending.
    bool publish(const std::string& name) {
        m_publisher.setProcessChannelMode(QProcess::MergedChannels);
        m_publisher.start("ffmpeg", {"-hide_banner",
                                     "-nostdin",
                                     "-loglevel",
                                     "warning",
                                     "-stats",
                                     "-re",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "testsrc=size=320x240:rate=15",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "sine=frequency=440:sample_rate=44100",
                                     "-c:v",
                                     "libx264",
                                     "-preset",
                                     "veryfast",
                                     "-tune",
                                     "zerolatency",
                                     "-g",
                                     "10",
                                     "-pix_fmt",
                                     "yuv420p",
                                     "-c:a",
                                     "aac",
                                     "-b:a",
                                     "64k",
                                     "-f",
                                     "flv",
                                     QString::fromStdString(address() + "/" + name)});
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
    void stopServer() { stopProcess(m_nginx); }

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
    QProcess m_nginx;
    QProcess m_publisher;
    int m_port = 0;
};

} // namespace qttest
