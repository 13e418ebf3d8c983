#include "qt/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qtplatform {
namespace {

constexpr int kAnswerTimeoutMs = 2000;
constexpr std::string_view kRaise = "raise\n";
constexpr std::string_view kAnswer = "ok\n";
// Anything longer than the one request is not a launch of ours.
constexpr std::size_t kLongestLine = 64;

bool toAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

int newSocket() {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

int remainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, remainingMs(deadline));
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

bool connectWithin(int fd, const sockaddr_un& address, std::chrono::steady_clock::time_point deadline) {
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        return true;
    }
    // A listener whose backlog is full makes a non-blocking caller wait as EAGAIN; anything else (no file,
    // nobody listening) means no app runs.
    if (errno != EAGAIN && errno != EINPROGRESS) {
        return false;
    }
    while (waitFor(fd, POLLOUT, deadline)) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ||
            errno == EISCONN) {
            return true;
        }
        if (errno != EAGAIN && errno != EALREADY && errno != EINPROGRESS) {
            return false;
        }
    }
    return false;
}

bool sendAll(int fd, std::string_view bytes, std::chrono::steady_clock::time_point deadline) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && errno == EAGAIN && waitFor(fd, POLLOUT, deadline)) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

struct SingleInstance::Caller {
    std::unique_ptr<QSocketNotifier> notifier;
    std::string line;
};

SingleInstance::SingleInstance(const QString& dataDir) : m_path(socketPath(dataDir)) {}

SingleInstance::~SingleInstance() {
    for (auto& [fd, caller] : m_callers) {
        caller->notifier.reset();
        ::close(fd);
    }
    if (m_listener >= 0) {
        m_listenerNotifier.reset();
        ::close(m_listener);
        ::unlink(m_path.c_str());
    }
}

QString SingleInstance::serverName(const QString& dataDir) {
    // The folder need not exist yet; a relative path means the same folder from anywhere.
    const QString absolute = QDir::cleanPath(QFileInfo(dataDir).absoluteFilePath());
    const QByteArray hash = QCryptographicHash::hash(absolute.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("artist-app-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash.left(24)));
}

// The place earlier versions' local server used, so that an older app still running is found.
std::string SingleInstance::socketPath(const QString& dataDir) {
    return QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + serverName(dataDir)).toStdString();
}

bool SingleInstance::askRunningToRaise() {
    sockaddr_un address;
    if (!toAddress(m_path, address)) {
        return false;
    }
    const int fd = newSocket();
    if (fd < 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
    bool asked = connectWithin(fd, address, deadline) && sendAll(fd, kRaise, deadline);
    if (asked) {
        // The running app answers once it has taken the request, so that this launch ends only after it.
        char answer[8];
        if (waitFor(fd, POLLIN, deadline)) {
            [[maybe_unused]] const ssize_t got = ::recv(fd, answer, sizeof(answer), 0);
        }
    }
    ::close(fd);
    return asked;
}

bool SingleInstance::listen(std::function<void()> onRaise) {
    m_onRaise = std::move(onRaise);
    if (!bindPrivately()) {
        return false;
    }
    m_listenerNotifier = std::make_unique<QSocketNotifier>(m_listener, QSocketNotifier::Read);
    QObject::connect(m_listenerNotifier.get(), &QSocketNotifier::activated, m_listenerNotifier.get(),
                     [this] { acceptCallers(); });
    return true;
}

// Bound in a folder only this user can enter and moved into place once it is the user's alone, so that no
// one else can call it even for a moment. The move also takes the name of a socket left by an app that
// crashed (askRunningToRaise found nobody on it).
bool SingleInstance::bindPrivately() {
    sockaddr_un address;
    std::string folder = m_path + ".XXXXXX";
    if (!::mkdtemp(folder.data())) {
        return false;
    }
    const std::string bound = folder + "/socket";
    const int fd = newSocket();
    bool ok = fd >= 0 && toAddress(bound, address) &&
              ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
              ::chmod(bound.c_str(), S_IRUSR | S_IWUSR) == 0 && ::listen(fd, SOMAXCONN) == 0 &&
              toAddress(m_path, address) && ::rename(bound.c_str(), m_path.c_str()) == 0;
    ::unlink(bound.c_str());
    ::rmdir(folder.c_str());
    if (!ok) {
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    m_listener = fd;
    return true;
}

void SingleInstance::acceptCallers() {
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            return;
        }
        auto caller = std::make_unique<Caller>();
        caller->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(caller->notifier.get(), &QSocketNotifier::activated, caller->notifier.get(),
                         [this, fd] { readFrom(fd); });
        m_callers[fd] = std::move(caller);
        // A caller's request usually arrives with it.
        readFrom(fd);
    }
}

void SingleInstance::readFrom(int fd) {
    auto it = m_callers.find(fd);
    if (it == m_callers.end()) {
        return;
    }
    std::string& line = it->second->line;
    char bytes[kLongestLine];
    for (;;) {
        const ssize_t got = ::recv(fd, bytes, sizeof(bytes), 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && errno == EAGAIN) {
            return;
        }
        if (got <= 0) {
            hangUp(fd);
            return;
        }
        line.append(bytes, static_cast<std::size_t>(got));
        if (const auto end = line.find('\n'); end != std::string::npos) {
            if (line.compare(0, end + 1, kRaise) == 0 && m_onRaise) {
                m_onRaise();
            }
            ::send(fd, kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL);
            hangUp(fd);
            return;
        }
        if (line.size() > kLongestLine) {
            hangUp(fd);
            return;
        }
    }
}

// The notifier goes from the event loop: this may run inside its own activation.
void SingleInstance::hangUp(int fd) {
    auto it = m_callers.find(fd);
    if (it == m_callers.end()) {
        return;
    }
    QSocketNotifier* notifier = it->second->notifier.release();
    notifier->setEnabled(false);
    notifier->deleteLater();
    m_callers.erase(it);
    ::close(fd);
}

} // namespace qtplatform
