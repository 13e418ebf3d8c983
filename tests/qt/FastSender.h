#pragma once

// A host in a process of its own that sends reply bodies as fast as loopback takes them
// (FastSenderHelper.cpp); it goes when this object does.

#include <QProcess>
#include <QStringList>

#include <string>

namespace qttest {

class FastSender {
public:
    explicit FastSender(const QStringList& arguments) {
        m_process.setProgram(QStringLiteral(FAST_SENDER_HELPER_PATH));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(5000)) {
            m_port = m_process.readLine().trimmed().toInt();
        }
    }
    ~FastSender() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    FastSender(const FastSender&) = delete;
    FastSender& operator=(const FastSender&) = delete;

    bool listening() const { return m_port > 0; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }

private:
    QProcess m_process;
    int m_port = 0;
};

} // namespace qttest
