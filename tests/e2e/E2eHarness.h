#pragma once

// What the whole-app tests share: temporary folders, child processes with their output collected, the
// demo hosts and the app started on free ports, and a client of the app's automation port. Every wait is
// bounded; a wait that runs out fails the test (an exception, which GoogleTest reports with its text).

#include <QJsonObject>

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

// A fresh folder under the system's temp folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A child process with stdout and stderr read into one buffer as they come (so a chatty child never blocks).
// Killed (SIGKILL) if it still runs when this goes.
class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::optional<std::string>>& environmentChanges);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // True once `needle` has been printed; false when the time runs out or the output ends without it.
    bool waitForOutput(const std::string& needle, Duration timeout);
    // The exit status (128 + signal for a signal); nullopt when it is still running after `timeout`.
    std::optional<int> waitExit(Duration timeout);
    void signal(int signalNumber);
    std::string output() const;
    pid_t pid() const { return m_pid; }
    // Whether the running process has a library whose path contains `name` mapped.
    bool hasLoaded(const std::string& name) const;

private:
    void readOutput();

    pid_t m_pid = -1;
    int m_outputFd = -1;
    std::optional<int> m_status;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_output;
    bool m_outputEnded = false;
    std::atomic<bool> m_stopReading = false;
    std::thread m_reader;
};

// A private D-Bus session bus (dbus-daemon --session), for the app and the desktop's clients of the test;
// no bus of the machine is ever touched. Stopped when this goes.
class SessionBus {
public:
    explicit SessionBus(const std::filesystem::path& folder);
    const std::string& address() const { return m_address; }

private:
    std::unique_ptr<ChildProcess> m_daemon;
    std::string m_address;
};

struct ToolRun {
    // The exit status, or -1 when it was still running at the timeout (and was killed).
    int status = -1;
    std::string output;
};
// Runs a command-line tool to its end (bounded by `timeout`), with these changes to the environment.
ToolRun runTool(const std::string& program, const std::vector<std::string>& args,
                const std::map<std::string, std::optional<std::string>>& environmentChanges = {},
                Duration timeout = 20s);

// The demo hosts on a free range of five loopback ports, with their own data folder.
class DemoHosts {
public:
    // withLiveStreams: the demo RTMP server and its publishers run too (on the port after the five).
    explicit DemoHosts(const std::filesystem::path& dataDir, bool withLiveStreams = false);
    ~DemoHosts();
    int basePort() const { return m_basePort; }
    // Stops the hosts (their ports refuse connections, the RTMP server's too), and starts them again on the
    // same ports, with their live streams if they had them.
    void stop();
    void restart();
    // A form POST to one of the five hosts (0 = app services .. 4 = radio); the reply body, or nullopt.
    std::optional<std::string> post(int hostIndex, const std::string& path, const std::string& form) const;
    // A plain GET; the body of a 200 reply, or nullopt.
    std::optional<std::string> get(int hostIndex, const std::string& pathAndQuery) const;

private:
    std::unique_ptr<ChildProcess> m_process;
    std::filesystem::path m_dataDir;
    int m_basePort = 0;
    bool m_withLiveStreams = false;
};

// Where a run's automation listens, and the secret a connection must say hello with.
struct AutomationPort {
    int number = 0;
    std::string secret;
};

// One run of artist-app against the demo hosts, offscreen, with a private home, runtime and cache folder and
// no session bus (so no desktop keychain of the machine is touched), driven over automation.
class AppRun {
public:
    // `environmentChanges` go over the defaults below (a value of nullopt leaves the variable out).
    // `program` is the build's artist-app unless a test runs another (an installed one).
    AppRun(const DemoHosts& hosts, const std::filesystem::path& dataDir, const std::filesystem::path& homeDir,
           const std::map<std::string, std::optional<std::string>>& environmentChanges = {},
           const std::string& program = ARTIST_APP_BINARY);
    ~AppRun();
    ChildProcess& process() { return *m_process; }
    const AutomationPort& automationPort() const { return m_port; }

private:
    std::unique_ptr<ChildProcess> m_process;
    AutomationPort m_port;
};

// The automation protocol: one JSON object per line each way, opened by a hello with the port's secret.
class AutomationClient {
public:
    explicit AutomationClient(const AutomationPort& port, Duration answerTimeout = 15s);
    ~AutomationClient();
    AutomationClient(const AutomationClient&) = delete;
    AutomationClient& operator=(const AutomationClient&) = delete;

    QJsonObject call(const QJsonObject& command);
    // A command that must answer "ok": true; throws with the answer otherwise.
    QJsonObject must(const QJsonObject& command);

    QJsonObject get(const std::string& path) {
        return call({{"cmd", "get"}, {"path", QString::fromStdString(path)}});
    }
    void press(const std::string& path) { must({{"cmd", "press"}, {"path", QString::fromStdString(path)}}); }
    void type(const std::string& path, const std::string& text);
    std::vector<std::string> log();
    // The sound that plays now, or an empty object.
    QJsonObject playingSound();

    // Polls `get(path)` until `test` holds on the answer; throws naming `what` and the last answer.
    QJsonObject waitFor(const std::string& path, const std::function<bool(const QJsonObject&)>& test,
                        const std::string& what, Duration timeout = 15s);
    QJsonObject waitForFrame(const std::string& path, int frame, Duration timeout = 15s);
    QJsonObject waitForLabel(const std::string& path, const std::string& label, Duration timeout = 15s);
    // Polls the debug log until a line contains `needle`.
    void waitForLog(const std::string& needle, Duration timeout = 15s);

private:
    std::string readLine(Duration timeout);
    int m_socket = -1;
    Duration m_answerTimeout;
    std::string m_buffer;
};

// Logs the demo fan in through the member screen's form, as a fan types it, and waits for the hub's menu;
// each step may take up to `stepTimeout`.
void logInAsDemoFan(AutomationClient& app, Duration stepTimeout = 15s);

// From the hub's menu, opens the list drawer and takes its `entry` (my_list, art_list), then waits for the
// hub's frame labelled `section`.
void openFromListDrawer(AutomationClient& app, const std::string& entry, const std::string& section,
                        Duration stepTimeout = 15s);

// Types `comment` into the comment form at `form`, posts it, waits for the form's thanks and then for the
// wall at `wall` to show the comment as the fan wrote it, markup and all, within one refresh.
void postCommentAndSeeItOnTheWall(AutomationClient& app, const std::string& form, const std::string& wall,
                                  const std::string& comment);

// Polls `condition` every 50 ms until it holds (true) or the time runs out (false).
bool waitUntil(const std::function<bool()>& condition, Duration timeout);

} // namespace e2e
