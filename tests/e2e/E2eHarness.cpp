/*
 * Starts the programs of an end-to-end test as child processes and drives the app over a loopback
 * socket. ChildProcess is the base: a thread collects the child's output, and the demo hosts, the
 * app and the message bus count as started once a known text shows up in it. The hosts come first,
 * since AppRun passes their base port to the app; AppRun then reads the automation port and secret
 * from the app's output, and AutomationClient needs both to connect. From there a step is one JSON
 * line out and one line back, and the waits repeat such queries until a condition holds or time
 * runs out.
 */
#include "E2eHarness.h"

#include "demohosts/PortRange.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

// POSIX leaves the declaration of this variable to the program that uses it.
extern char** environ;

namespace e2e {
namespace {

std::string describe(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Builds the child's environment from this process's own. Names in `changes` are left out of the
// copy and added afterwards if they have a value, so a name is not listed twice: {"HOME", "/x"}
// replaces the inherited entry with "HOME=/x", and {"DISPLAY", nullopt} removes DISPLAY.
std::vector<std::string> environmentWith(const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> out;
    for (char** entry = environ; *entry; ++entry) {
        const std::string line = *entry;
        const std::string name = line.substr(0, line.find('='));
        if (changes.find(name) == changes.end()) {
            out.push_back(line);
        }
    }
    for (const auto& [name, value] : changes) {
        if (value) {
            out.push_back(name + "=" + *value);
        }
    }
    return out;
}

} // namespace

TempDir::TempDir() {
    // mkdtemp writes over the six X's in place, so the pattern has to end with them and live in a
    // writable string. Afterwards that string is the name of the new folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "artist-e2e-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot make a temp folder");
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    // The overload with an error code keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

// Standard output and error go into one pipe, in the order the child writes them. `program` has to
// be a path, because posix_spawn does not search PATH. When the start fails the constructor throws
// with no thread running and the pipe closed, as the destructor will not run.
ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::optional<std::string>>& environmentChanges) {
    int pipeFds[2];
    // Both ends close by themselves when a program is started. Without the flag, another child
    // started meanwhile could inherit the write end and hold back the end of this child's output.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // The raw arrays point into the strings of `argv` and `env`, so neither vector may change
    // between here and the spawn. Both arrays end with a null pointer, which is how the new
    // program finds their length.
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> rawArgv;
    for (auto& arg : argv) {
        rawArgv.push_back(arg.data());
    }
    rawArgv.push_back(nullptr);
    std::vector<std::string> env = environmentWith(environmentChanges);
    std::vector<char*> rawEnv;
    for (auto& entry : env) {
        rawEnv.push_back(entry.data());
    }
    rawEnv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies on descriptors 1 and 2 do not carry the close-on-exec flag, so they are what the
    // child keeps of the pipe.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    // Its own process group, so helpers it starts (the web engine's) go with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 stands for a new group numbered like the child itself. The destructor relies on this
    // when it signals -m_pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    // posix_spawn returns its error number instead of setting errno. The result is kept and
    // checked after the clean-up, which both outcomes need.
    const int rc =
        ::posix_spawn(&m_pid, program.c_str(), &actions, &attributes, rawArgv.data(), rawEnv.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // The parent's copy of the write end is closed by now; while it stayed open, the reader would
    // not see the end of the output.
    m_outputFd = pipeFds[0];
    if (rc != 0) {
        ::close(m_outputFd);
        throw std::runtime_error("cannot start " + program);
    }
    // Started last, when the descriptor the thread reads from is set and nothing below can throw
    // and leave a running thread behind.
    m_reader = std::thread([this] { readOutput(); });
}

// A child not yet seen to end is killed with its whole group and collected. The reader must be
// joined before its descriptor is closed, or it could poll a number that already belongs to
// something else.
ChildProcess::~ChildProcess() {
    if (!m_status) {
        ::kill(-m_pid, SIGKILL);
        waitExit(10s);
    }
    // The reader looks at this flag at least about every 100 ms, the length of its poll, so the
    // join is short even if a helper still holds the pipe.
    m_stopReading = true;
    m_reader.join();
    ::close(m_outputFd);
}

// Runs on the reader thread and hands the text to the other methods through m_output under
// m_mutex. The lock is taken after the read, so nobody waits for it while the child is silent.
void ChildProcess::readOutput() {
    char buffer[4096];
    // A helper of the child may hold the pipe open after the child ends: stop when told, not only at its end.
    while (!m_stopReading) {
        pollfd wanted{m_outputFd, POLLIN, 0};
        const int ready = ::poll(&wanted, 1, 100);
        // A quiet 100 ms or an interrupted poll is no end: go back and look at the stop flag.
        if (ready == 0 || (ready < 0 && errno == EINTR)) {
            continue;
        }
        // A failed poll becomes -1, so it leaves the loop the same way as a failed read or the end
        // of the pipe (0).
        const ssize_t n = ready < 0 ? -1 : ::read(m_outputFd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        std::lock_guard lock(m_mutex);
        m_output.append(buffer, static_cast<std::size_t>(n));
        m_changed.notify_all();
    }
    std::lock_guard lock(m_mutex);
    // Wakes those in waitForOutput: no more text will come, so they need not sit out their
    // timeout.
    m_outputEnded = true;
    m_changed.notify_all();
}

// Searches all output since the start, so text printed before the call counts too. The wait also
// ends when the output ends, which is why the text is looked up again before answering true. A
// child that dies early therefore gives false at once.
bool ChildProcess::waitForOutput(const std::string& needle, Duration timeout) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] {
        return m_output.find(needle) != std::string::npos || m_outputEnded;
    }) && m_output.find(needle) != std::string::npos;
}

// Polls without blocking, and looks at least once even with a timeout of 0ms. nullopt means still
// running. A child ended by a signal gives 128 plus its number, as shells do: SIGKILL (9) gives
// 137.
std::optional<int> ChildProcess::waitExit(Duration timeout) {
    if (m_status) {
        return m_status;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // Kept because the system hands out an exit status once: a second waitpid for the same
            // child would fail.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_status;
        }
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

// Reaches the child alone, not its group. Once the status has been collected the number may belong
// to another process, so nothing is sent.
void ChildProcess::signal(int signalNumber) {
    if (!m_status) {
        ::kill(m_pid, signalNumber);
    }
}

// Linux lists the files mapped into a process in this table. The name may match anywhere in a
// line, so part of a library's file name is enough. The process has to be running still.
bool ChildProcess::hasLoaded(const std::string& name) const {
    std::ifstream maps("/proc/" + std::to_string(m_pid) + "/maps");
    if (!maps) {
        throw std::runtime_error("cannot read the memory map of process " + std::to_string(m_pid));
    }
    for (std::string line; std::getline(maps, line);) {
        if (line.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Returns a copy made under the lock, since the reader thread may be appending at the same time.
std::string ChildProcess::output() const {
    std::lock_guard lock(m_mutex);
    return m_output;
}

// Returns once the hosts are ready, after at most ten draws of a base port. A port conflict leads
// to another draw; any other failed start throws with the output, as other ports would not cure
// it.
DemoHosts::DemoHosts(const std::filesystem::path& dataDir, bool withLiveStreams)
    : m_dataDir(dataDir), m_withLiveStreams(withLiveStreams) {
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int base = demohosts::randomBasePortBesideDefault(random, demohosts::kOwnBasePortLow,
                                                                demohosts::kOwnBasePortHigh);
        std::vector<std::string> args{"--base-port", std::to_string(base), "--data-dir", dataDir.string(),
                                      "--exit-with-parent"};
        if (!withLiveStreams) {
            args.push_back("--no-live");
        }
        auto process = std::make_unique<ChildProcess>(DEMO_HOSTS_BINARY, args,
                                                      std::map<std::string, std::optional<std::string>>{});
        // A first start makes the sample media: allow for it.
        const bool ready = process->waitForOutput("demo-hosts ready", 60s);
        // Looked up once, right after the ready line and without a further wait. Hosts started
        // with --no-live pass without it.
        const bool liveReady =
            !withLiveStreams || process->output().find("live streams on") != std::string::npos;
        if (ready && liveReady) {
            m_process = std::move(process);
            m_basePort = base;
            return;
        }
        if (ready) {
            // The RTMP port after the five is taken: try another range.
            process->signal(SIGTERM);
            process->waitExit(10s);
            continue;
        }
        // The wait has ended without the ready line, and this text tells a port conflict from
        // other failures.
        if (process->output().find("cannot listen") == std::string::npos) {
            throw std::runtime_error("demo-hosts did not start:\n" + process->output());
        }
        process->waitExit(5s); // another program holds one of these ports: try another range
    }
    throw std::runtime_error("no free port range for the demo hosts");
}

DemoHosts::~DemoHosts() {
    stop();
}

// SIGTERM lets the hosts shut down by themselves; if they are still there after 10 seconds, the
// reset destroys the ChildProcess, which kills the group. m_process is null afterwards, so a
// second call does nothing.
void DemoHosts::stop() {
    if (m_process) {
        m_process->signal(SIGTERM);
        m_process->waitExit(10s);
        m_process.reset();
    }
}

// Uses the same base port and data folder as before, because a running app was given that port at
// its start and must find the hosts there again. Up to 20 tries are made, with a pause between
// them.
void DemoHosts::restart() {
    stop();
    // The ports were free a moment ago; the listening sockets of the last run may linger a little.
    std::vector<std::string> args{"--base-port", std::to_string(m_basePort), "--data-dir", m_dataDir.string(),
                                  "--exit-with-parent"};
    if (!m_withLiveStreams) {
        args.push_back("--no-live");
    }
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto process = std::make_unique<ChildProcess>(DEMO_HOSTS_BINARY, args,
                                                      std::map<std::string, std::optional<std::string>>{});
        const bool ready = process->waitForOutput("demo-hosts ready", 60s);
        if (ready && (!m_withLiveStreams || process->output().find("live streams on") != std::string::npos)) {
            m_process = std::move(process);
            return;
        }
        if (ready) {
            // The RTMP port of the last run is not free yet: this run holds the five, so it goes first.
            process->signal(SIGTERM);
        }
        // Gives this run time to end and free its ports; whatever is left is killed when `process`
        // goes out of scope at the end of the round.
        process->waitExit(5s);
        std::this_thread::sleep_for(250ms);
    }
    throw std::runtime_error("the demo hosts did not start again on port " + std::to_string(m_basePort));
}

// The hosts sit on consecutive ports: with base port 20000, index 2 is asked on 20002. No
// connection, a timeout and any status but 200 all give nullopt, so a caller cannot tell them
// apart.
std::optional<std::string> DemoHosts::post(int hostIndex, const std::string& path,
                                           const std::string& form) const {
    httplib::Client client("127.0.0.1", m_basePort + hostIndex);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    const auto reply = client.Post(path, form, "application/x-www-form-urlencoded");
    if (!reply || reply->status != 200) {
        return std::nullopt;
    }
    return reply->body;
}

// Follows the same port and nullopt rules as post. The query, if there is one, is part of the path
// string.
std::optional<std::string> DemoHosts::get(int hostIndex, const std::string& pathAndQuery) const {
    httplib::Client client("127.0.0.1", m_basePort + hostIndex);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    const auto reply = client.Get(pathAndQuery);
    if (!reply || reply->status != 200) {
        return std::nullopt;
    }
    return reply->body;
}

// Gives the app a home of its own under `homeDir` and returns when its automation port and secret
// are known. The hosts' port is read once, here, so `hosts` has to be started already.
AppRun::AppRun(const DemoHosts& hosts, const std::filesystem::path& dataDir,
               const std::filesystem::path& homeDir,
               const std::map<std::string, std::optional<std::string>>& environmentChanges,
               const std::string& program) {
    for (const char* sub : {"home", "runtime", "cache", "config", "data"}) {
        std::filesystem::create_directories(homeDir / sub);
    }
    // The XDG rules want the runtime folder open to its owner alone. Replacing the mode makes that
    // exact, whatever the umask left.
    std::filesystem::permissions(homeDir / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    // Defaults that keep the app off the desktop of whoever runs the tests: no display, no session
    // bus, and its folders in `homeDir`. nullopt removes the variable.
    std::map<std::string, std::optional<std::string>> env = {
        {"QT_QPA_PLATFORM", "offscreen"},
        {"HOME", (homeDir / "home").string()},
        {"XDG_RUNTIME_DIR", (homeDir / "runtime").string()},
        {"XDG_CACHE_HOME", (homeDir / "cache").string()},
        {"XDG_CONFIG_HOME", (homeDir / "config").string()},
        {"XDG_DATA_HOME", (homeDir / "data").string()},
        {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
        {"DISPLAY", std::nullopt},
        {"WAYLAND_DISPLAY", std::nullopt},
        // The engine refuses to start as root with its sandbox on; a user's run keeps the sandbox.
        {"QTWEBENGINE_DISABLE_SANDBOX", ::geteuid() == 0 ? std::optional<std::string>("1") : std::nullopt},
    };
    // The caller's changes come last and win over the defaults. A nullopt is stored as well, not
    // skipped: this is how a test run as root starts the app without QTWEBENGINE_DISABLE_SANDBOX.
    for (const auto& [name, value] : environmentChanges) {
        env[name] = value;
    }
    // Port 0 lets the system choose a free port, so the number has to be read back from the app's
    // output.
    m_process = std::make_unique<ChildProcess>(
        program,
        std::vector<std::string>{"--automation", "127.0.0.1:0", "--data-dir", dataDir.string(),
                                 "--no-position", "--debug-log", "--hosts-base-port",
                                 std::to_string(hosts.basePort())},
        env);
    const std::string marker = "automation listening on 127.0.0.1:";
    if (!m_process->waitForOutput(marker, 30s)) {
        throw std::runtime_error("artist-app did not open automation:\n" + m_process->output());
    }
    // "automation listening on 127.0.0.1:PORT secret HEX", printed in one write.
    const std::string output = m_process->output();
    const std::size_t start = output.find(marker) + marker.size();
    std::istringstream line(output.substr(start, output.find('\n', start) - start));
    std::string word;
    line >> m_port.number >> word >> m_port.secret;
    // A piece that could not be read leaves 0 or an empty string behind, and both are caught here.
    if (m_port.number <= 0 || word != "secret" || m_port.secret.empty()) {
        throw std::runtime_error("artist-app's automation line has no port and secret:\n" +
                                 m_process->output());
    }
}

// Starts a message bus for the test alone, with its socket in `folder`, and takes its address from
// the first line the daemon prints.
SessionBus::SessionBus(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::string config = (folder / "session.conf").string();
    {
        // The inner block closes the file, and so writes it out in full, before the daemon reads
        // it.
        std::ofstream out(config);
        // The daemon makes its socket inside the folder. The policy lets a client own any name,
        // send to any other and listen in on messages meant for others.
        out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir="
            << folder.string()
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
               "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    }
    // With --nofork the daemon remains the very process started here, so destroying m_daemon ends
    // it.
    m_daemon = std::make_unique<ChildProcess>(
        "/usr/bin/dbus-daemon",
        std::vector<std::string>{"--config-file=" + config, "--nofork", "--print-address"},
        std::map<std::string, std::optional<std::string>>{});
    // The newline shows that the line with the address is complete.
    if (!m_daemon->waitForOutput("\n", 10s)) {
        throw std::runtime_error("dbus-daemon did not start:\n" + m_daemon->output());
    }
    const std::string output = m_daemon->output();
    m_address = output.substr(0, output.find('\n'));
}

// Runs a program to its end and returns its status and output. On a timeout run.status is left as
// it was, the output holds what was printed so far, and the destructor of `tool` kills the
// program.
ToolRun runTool(const std::string& program, const std::vector<std::string>& args,
                const std::map<std::string, std::optional<std::string>>& environmentChanges,
                Duration timeout) {
    ChildProcess tool(program, args, environmentChanges);
    ToolRun run;
    // The program can be gone before the reader thread has taken its last text. The wait inside
    // looks for a zero byte, so in practice it ends with the output itself, or after 2 seconds if
    // a helper holds the pipe open.
    if (const auto status = tool.waitExit(timeout)) {
        run.status = *status;
        // Waits for the end of its output, which no tool prints as text.
        tool.waitForOutput(std::string(1, '\0'), 2s);
    }
    run.output = tool.output();
    return run;
}

AppRun::~AppRun() {
    // The test asks whether there is a status, not what it is: an app that quit with 0 counts as
    // ended and is left alone.
    if (!m_process->waitExit(0ms)) {
        m_process->signal(SIGKILL);
        m_process->waitExit(10s);
    }
}

// Connects and says hello with the secret before the object can be used for anything else; an
// answer without "ok" makes the constructor throw.
AutomationClient::AutomationClient(const AutomationPort& port, Duration answerTimeout)
    : m_answerTimeout(answerTimeout) {
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port.number));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_socket < 0 || ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("cannot connect to automation on port " + std::to_string(port.number));
    }
    // No destructor runs for an object whose constructor throws, so the socket is closed here
    // before the exception goes on.
    try {
        must({{"cmd", "hello"}, {"secret", QString::fromStdString(port.secret)}});
    } catch (...) {
        ::close(m_socket);
        throw;
    }
}

AutomationClient::~AutomationClient() {
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

// Bytes after the newline stay in m_buffer for the next call: from {"ok":true}, a newline and {"a
// the first 11 characters are returned and {"a is kept. A line already in the buffer is returned
// without touching the socket.
std::string AutomationClient::readLine(Duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::size_t end = m_buffer.find('\n');
        if (end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return line;
        }
        // Worked out anew each round, so an answer that trickles in does not push the deadline
        // back.
        const auto left = std::chrono::duration_cast<Duration>(deadline - std::chrono::steady_clock::now());
        pollfd wanted{m_socket, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wanted, 1, static_cast<int>(left.count())) <= 0) {
            throw std::runtime_error("automation gave no answer in time");
        }
        char chunk[65536];
        const ssize_t n = ::recv(m_socket, chunk, sizeof chunk, 0);
        // 0 means the app closed the connection and a negative value is an error; neither can
        // complete the line.
        if (n <= 0) {
            throw std::runtime_error("automation closed the connection");
        }
        m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

// Compact JSON escapes line breaks inside strings, so the newline added here is the one that ends
// the command. Answers are matched to commands by order alone, so one call has to finish before
// the next begins.
QJsonObject AutomationClient::call(const QJsonObject& command) {
    std::string line = QJsonDocument(command).toJson(QJsonDocument::Compact).toStdString() + "\n";
    // MSG_NOSIGNAL turns a closed connection into an error here, where SIGPIPE would end the whole
    // test program. A partly sent line counts as a failure too.
    if (::send(m_socket, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
        throw std::runtime_error("cannot send " + line);
    }
    const QJsonDocument answer =
        QJsonDocument::fromJson(QByteArray::fromStdString(readLine(m_answerTimeout)));
    if (!answer.isObject()) {
        throw std::runtime_error("automation answered something other than an object");
    }
    return answer.object();
}

// Like call, but throws unless the answer has "ok" set to true; a missing "ok" reads as false. The
// message quotes both command and answer.
QJsonObject AutomationClient::must(const QJsonObject& command) {
    const QJsonObject answer = call(command);
    if (!answer.value("ok").toBool()) {
        throw std::runtime_error(describe(command) + " failed: " + describe(answer));
    }
    return answer;
}

// The text is taken as UTF-8, so characters such as 🎸 reach the app whole.
void AutomationClient::type(const std::string& path, const std::string& text) {
    must({{"cmd", "type"}, {"path", QString::fromStdString(path)}, {"text", QString::fromStdString(text)}});
}

std::vector<std::string> AutomationClient::log() {
    std::vector<std::string> lines;
    for (const auto& line : must({{"cmd", "log"}}).value("lines").toArray()) {
        lines.push_back(line.toString().toStdString());
    }
    return lines;
}

// Returns the first sound in the list whose state is "playing", or an empty object when there is
// none.
QJsonObject AutomationClient::playingSound() {
    for (const auto& entry : must({{"cmd", "sounds"}}).value("sounds").toArray()) {
        const QJsonObject sound = entry.toObject();
        if (sound.value("state").toString() == "playing") {
            return sound;
        }
    }
    return {};
}

// Returns the very object that passed the test, so a caller can check its other values without
// asking again, when they may have changed. On a timeout the message shows the last state seen.
QJsonObject AutomationClient::waitFor(const std::string& path,
                                      const std::function<bool(const QJsonObject&)>& test,
                                      const std::string& what, Duration timeout) {
    QJsonObject last;
    if (waitUntil([&] { return test(last = get(path)); }, timeout)) {
        return last;
    }
    throw std::runtime_error("waited in vain for " + path + " " + what + "; last seen " + describe(last));
}

// The frame has to match exactly and is looked at about every 50 ms, so name one where the object
// comes to rest: a frame passed on the way can be missed. A missing "frame" reads as 0.
QJsonObject AutomationClient::waitForFrame(const std::string& path, int frame, Duration timeout) {
    return waitFor(
        path, [frame](const QJsonObject& o) { return o.value("frame").toInt() == frame; },
        "to show frame " + std::to_string(frame), timeout);
}

QJsonObject AutomationClient::waitForLabel(const std::string& path, const std::string& label,
                                           Duration timeout) {
    return waitFor(
        path, [&label](const QJsonObject& o) { return o.value("label").toString().toStdString() == label; },
        "to show label \"" + label + "\"", timeout);
}

// Fetches the log anew for each look, so a line already in it when the wait begins counts as well.
void AutomationClient::waitForLog(const std::string& needle, Duration timeout) {
    const bool seen = waitUntil(
        [&] {
            for (const auto& line : log()) {
                if (line.find(needle) != std::string::npos) {
                    return true;
                }
            }
            return false;
        },
        timeout);
    if (!seen) {
        throw std::runtime_error("the debug log never showed \"" + needle + "\"");
    }
}

// Expects an app just started and leaves it with the hub resting on frame 1. `stepTimeout` applies
// to each of the four waits, so the whole login may take up to four times as long.
void logInAsDemoFan(AutomationClient& app, Duration stepTimeout) {
    app.waitForFrame("AppRoot/MemberScreen", 2, stepTimeout);
    app.press("AppRoot/MemberScreen/log_btn");
    app.waitForLabel("AppRoot/MemberScreen", "login", stepTimeout);
    app.type("AppRoot/MemberScreen/email", "fan@example.com");
    app.type("AppRoot/MemberScreen/password_txt", "demo-pass");
    app.press("AppRoot/MemberScreen/submit_btn");
    app.waitForLabel("AppRoot", "start", stepTimeout);
    app.waitForFrame("AppRoot/HubScreen", 1, stepTimeout);
}

// Needs the hub on screen. The entry is pressed after the drawer reports "open", and `section` is
// the label the hub itself must then show.
void openFromListDrawer(AutomationClient& app, const std::string& entry, const std::string& section,
                        Duration stepTimeout) {
    const std::string hub = "AppRoot/HubScreen";
    app.press(hub + "/chang/chag_btn");
    app.waitForLabel(hub + "/chang", "open", stepTimeout);
    app.press(hub + "/chang/" + entry);
    app.waitForLabel(hub, section, stepTimeout);
}

void postCommentAndSeeItOnTheWall(AutomationClient& app, const std::string& form, const std::string& wall,
                                  const std::string& comment) {
    app.type(form + "/com", comment);
    app.press(form + "/sub");
    app.waitForLabel(form, "thanks");
    // The thanks belong to the form; that the comment arrived is checked on the wall itself. The
    // text is searched for, not compared, since the wall may show more than this comment.
    app.waitFor(
        wall + "/comm_txt",
        [&](const QJsonObject& o) {
            return o.value("text").toString().contains(QString::fromStdString(comment));
        },
        "to show the comment as the fan wrote it on " + wall, 5s);
}

// Tries the condition before looking at the clock, so a timeout of zero still gives one try. A
// slow condition is not cut short and can run past the deadline, and an exception from it ends the
// wait.
bool waitUntil(const std::function<bool()>& condition, Duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
}

} // namespace e2e
