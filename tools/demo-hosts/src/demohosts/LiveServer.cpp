/*
 * Runs an nginx RTMP server and its ffmpeg publishers as child processes. Starting writes the
 * config, spawns nginx, polls the port until it accepts, and only then spawns one publisher per
 * stream name, because a publisher needs a server to connect to. The process ids kept in the
 * object are the only handle on the children: a positive m_server means running, and each id is
 * reaped with waitpid before it is forgotten. Stopping goes the other way round, publishers first,
 * and the destructor does the same.
 */
#include "demohosts/LiveServer.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace demohosts {

namespace fs = std::filesystem;

namespace {

// Opens a real connection to the loopback port and closes it at once; success shows that the
// server is listening.
bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

std::vector<std::string> LiveServer::publisherCommand(const std::string& ffmpeg, int port,
                                                      const std::string& streamName, Progress progress) {
    std::vector<std::string> command = {ffmpeg, "-hide_banner", "-nostdin", "-loglevel", "warning"};
    if (progress == Progress::Printed) {
        command.push_back("-stats");
    }
    // The name goes as the play path, not inside the address, so names with spaces publish as they are.
    // A key picture every 10 (2/3 s): a player that joins waits at most that long for its first picture.
    command.insert(command.end(), {"-re",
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
                                   "-rtmp_playpath",
                                   streamName,
                                   "rtmp://127.0.0.1:" + std::to_string(port) + "/live"});
    return command;
}

LiveServer::LiveServer(Settings settings) : m_settings(std::move(settings)) {}

LiveServer::~LiveServer() {
    stop();
}

bool LiveServer::writeConfig() {
    std::error_code ec;
    // The error code is not looked at here; a folder that could not be made shows up when the
    // config file fails to open.
    fs::create_directories(m_settings.folder, ec);
    std::ofstream config(m_settings.folder / "nginx.conf", std::ios::trunc);
    if (!config) {
        m_error = "cannot write " + (m_settings.folder / "nginx.conf").string();
        return false;
    }
    // One process, in the foreground, on loopback only; names nobody publishes are answered
    // NetStream.Play.StreamNotFound instead of a stream that never starts.
    config << "load_module " << m_settings.module << ";\n"
           << "daemon off;\nmaster_process off;\n"
           << "pid " << (m_settings.folder / "nginx.pid").string() << ";\n"
           << "error_log " << (m_settings.folder / "nginx-error.log").string() << " warn;\n"
           << "events { worker_connections 256; }\n"
           << "rtmp {\n  server {\n    listen 127.0.0.1:" << m_settings.port << ";\n    chunk_size 4096;\n"
           << "    application live { live on; idle_streams off; }\n  }\n}\n";
    return static_cast<bool>(config);
}

pid_t LiveServer::spawn(const std::vector<std::string>& args, const fs::path& log) {
    // The argument array and the log path are built before the fork, because allocating memory in
    // the child could hang on a lock that another thread held at that moment. The pointers refer
    // to the strings in args, which the caller keeps alive through the call.
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string logPath = log.string();
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // The child: only calls that are safe after fork in a threaded process, then the program.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Covers a parent that died before prctl took effect: the child then already has another
    // parent and would get no death signal, so it leaves by itself.
    if (::getppid() != parent)
        ::_exit(1);
    // A signal mask survives exec. Clearing it lets SIGTERM reach the program even if the spawning
    // thread had it blocked.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // The log takes both standard output and error output. If a file cannot be opened, the child
    // keeps the inherited stream and still runs.
    if (in >= 0)
        ::dup2(in, 0);
    if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// Tries every 20 ms, so the 5000 ms that start() passes give up to 250 attempts, plus the time the
// connects take.
bool LiveServer::waitUntilListening(int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (accepts(m_settings.port))
            return true;
        int status = 0;
        // The server ended early, for instance over a bad config. waitpid has reaped it, so its id
        // is cleared and end() will not signal a number the system may have given to another
        // process.
        if (::waitpid(m_server, &status, WNOHANG) == m_server) {
            m_server = 0;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool LiveServer::start() {
    // A second start while the server is up changes nothing and adds no publishers.
    if (m_server > 0)
        return true;
    m_error.clear();
    if (::access(m_settings.nginx.c_str(), X_OK) != 0 || !fs::exists(m_settings.module)) {
        m_error = "no nginx with its RTMP module (" + m_settings.nginx + ", " + m_settings.module + ")";
        return false;
    }
    if (!writeConfig())
        return false;
    const std::string folder = m_settings.folder.string();
    // The config keeps nginx in the foreground as a single process, so the id returned here is the
    // server itself and the later wait and SIGTERM reach it.
    m_server = spawn({m_settings.nginx, "-p", folder, "-e", (m_settings.folder / "nginx-error.log").string(),
                      "-c", (m_settings.folder / "nginx.conf").string()},
                     m_settings.folder / "nginx-output.log");
    if (m_server <= 0 || !waitUntilListening(5000)) {
        m_error = "the RTMP server did not listen on 127.0.0.1:" + std::to_string(m_settings.port) +
                  " (see " + (m_settings.folder / "nginx-error.log").string() + ")";
        // Harmless after a failed fork or an early exit, where the id is not positive; otherwise
        // it ends a server that runs but never listened.
        end(m_server);
        return false;
    }
    // Logs are numbered, not named after the stream, so a stream name with "/" or spaces cannot
    // affect the path. The first is publisher-1.log.
    int index = 0;
    for (const std::string& name : m_settings.streamNames) {
        const fs::path log = m_settings.folder / ("publisher-" + std::to_string(++index) + ".log");
        const pid_t publisher = spawn(publisherCommand(m_settings.ffmpeg, m_settings.port, name), log);
        if (publisher > 0)
            m_publishers.push_back(publisher);
    }
    return true;
}

// Asks with SIGTERM, checks every 10 ms for about 3 seconds, then kills and waits without a limit.
// The id is taken by reference and set to zero, which makes a second call do nothing.
void LiveServer::end(pid_t& pid) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int waited = 0; waited < 3000; waited += 10) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    pid = 0;
}

// Ends the children one after another, so each one that ignores SIGTERM adds about 3 seconds.
// Calling it again, as the destructor may, finds nothing left to end.
void LiveServer::stop() {
    for (pid_t& publisher : m_publishers)
        end(publisher);
    m_publishers.clear();
    end(m_server);
}

} // namespace demohosts
