#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QSocketNotifier;

namespace qtplatform {

// One running app per data folder: the first launch listens on a local socket named after the folder; a
// later launch with the same folder finds it, asks it to raise its window, and ends. Launches with other
// data folders never meet.
//
// A plain AF_UNIX socket watched by QSocketNotifier, not QLocalServer: this runs before the first frame, and
// Qt Network (with its proxy and Kerberos libraries) is kept off the start.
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
    // Where the socket lies: the name in the temporary folder.
    static std::string socketPath(const QString& dataDir);

private:
    struct Caller;

    bool bindPrivately();
    void acceptCallers();
    void readFrom(int fd);
    void hangUp(int fd);

    std::string m_path;
    int m_listener = -1;
    std::unique_ptr<QSocketNotifier> m_listenerNotifier;
    std::map<int, std::unique_ptr<Caller>> m_callers;
    std::function<void()> m_onRaise;
};

} // namespace qtplatform
