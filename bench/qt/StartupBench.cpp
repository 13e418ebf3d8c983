// Whole-process benchmark of artist-app:
//  1. time from starting the process to its first painted frame, against a bare Qt Widgets window built the
//     same way (median of N runs each, alternating; goal: at most 1.25 times the bare window with a line of
//     text);
//  2. CPU used over 10 s by an app with nothing animating (goal: under 1 %).
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Usage: startup_bench [runs] [idle-seconds]

#include "ProcessFigures.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using benchproc::cpuTicks;

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child spawn(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    Child child;
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    child.out = pipeFds[0];
    return child;
}

// Waits (at most 20 s) until the child prints "first paint".
bool waitForFirstPaint(const Child& child) {
    std::string seen;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (seen.find("first paint") == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd ready{child.out, POLLIN, 0};
        if (left <= 0 || ::poll(&ready, 1, static_cast<int>(left)) != 1) {
            return false;
        }
        char buffer[512];
        const ssize_t n = ::read(child.out, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        seen.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

void stop(Child& child) {
    ::kill(child.pid, SIGTERM);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ::close(child.out);
}

double msToFirstPaint(const std::vector<std::string>& args) {
    const auto start = Clock::now();
    Child child = spawn(args);
    const bool painted = waitForFirstPaint(child);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    stop(child);
    if (!painted) {
        std::fprintf(stderr, "%s never reported its first paint\n", args[0].c_str());
        std::exit(1);
    }
    return ms;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int idleSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    ::setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen",
             1);
    char scratch[] = "/tmp/artist-bench-XXXXXX";
    if (!::mkdtemp(scratch)) {
        return 1;
    }
    const std::string root = scratch;
    const std::string runtime = root + "/runtime";
    ::mkdir(runtime.c_str(), 0700);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    const std::vector<std::string> app = {ARTIST_APP_PATH, "--data-dir", root + "/data", "--no-position",
                                          "--report-first-paint"};
    const std::vector<std::string> bare = {BARE_WINDOW_PATH};
    const std::vector<std::string> bareText = {BARE_WINDOW_PATH, "--text"};

    // One warm-up each, so both start from a warm disk cache.
    msToFirstPaint(app);
    msToFirstPaint(bare);
    msToFirstPaint(bareText);
    std::vector<double> appMs;
    std::vector<double> bareMs;
    std::vector<double> bareTextMs;
    for (int i = 0; i < runs; ++i) {
        appMs.push_back(msToFirstPaint(app));
        bareMs.push_back(msToFirstPaint(bare));
        bareTextMs.push_back(msToFirstPaint(bareText));
    }
    const double appMedian = median(appMs);
    const double bareMedian = median(bareMs);
    const double bareTextMedian = median(bareTextMs);
    std::printf("first paint, median of %d: artist-app %.1f ms, bare window with a line of text %.1f ms, "
                "ratio %.2f (goal <= 1.25)\n",
                runs, appMedian, bareTextMedian, appMedian / bareTextMedian);
    std::printf("  (bare window filling black only, no text: %.1f ms, ratio %.2f)\n", bareMedian,
                appMedian / bareMedian);

    // Until the theme reply comes, the app's background plays its theme frames in a loop: with the demo hosts
    // answering (on the build's default loopback ports), the app settles on the welcome screen and nothing
    // moves.
    Child hosts;
    if (::access(DEMO_HOSTS_PATH, X_OK) == 0) {
        hosts = spawn({DEMO_HOSTS_PATH, "--data-dir", root + "/hosts"});
        std::string line;
        char c = 0;
        while (line.find("demo-hosts ready") == std::string::npos && ::read(hosts.out, &c, 1) == 1) {
            line += c;
        }
        if (line.find("demo-hosts ready") == std::string::npos) {
            std::fprintf(stderr,
                         "demo-hosts did not come up (ports 47801-47805 taken?); idle figure without them\n");
        }
    }
    Child idle = spawn(app);
    if (!waitForFirstPaint(idle)) {
        std::fprintf(stderr, "artist-app never reported its first paint\n");
        return 1;
    }
    // Start-up work (the store, the first requests) is done within a second.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long long before = cpuTicks(idle.pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const long long after = cpuTicks(idle.pid);
    const double wallS = std::chrono::duration<double>(Clock::now() - start).count();
    stop(idle);
    if (hosts.pid > 0) {
        stop(hosts);
    }
    const double cpuS = static_cast<double>(after - before) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    std::printf("idle CPU over %.1f s: %.3f s of CPU, %.2f %% (goal < 1 %%)\n", wallS, cpuS,
                100.0 * cpuS / wallS);

    std::string cleanup = "rm -rf '" + root + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
