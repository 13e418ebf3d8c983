#pragma once

#include <QLocalServer>
#include <QString>

#include <functional>
#include <memory>

namespace qtplatform {

// One running app per data folder: the first launch listens on a local socket named after the folder; a
// later launch with the same folder finds it, asks it to raise its window, and ends. Launches with other
// data folders never meet.
class SingleInstance {
public:
    // dataDir: the folder the app keeps its files in, as given or the default one.
    explicit SingleInstance(const QString& dataDir);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when an app of this data folder runs and has been asked to raise its window.
    bool askRunningToRaise();
    // Listens for later launches; each one calls onRaise (on the event thread). False when the socket
    // cannot be made, and the app then runs without.
    bool listen(std::function<void()> onRaise);

    // The socket's name: the user and a hash of the folder's absolute path.
    static QString serverName(const QString& dataDir);

private:
    void answer(QLocalSocket* socket);

    QString m_name;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void()> m_onRaise;
};

} // namespace qtplatform
