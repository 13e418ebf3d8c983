// Runs the real demo-hosts binary.
#include "TestService.h"

#include "demohosts/PortRange.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <thread>

extern char** environ;

namespace demohosts::test {
namespace {

using namespace std::chrono_literals;

// Owns one child process and the read end of a pipe that carries both its standard output and its
// error output. Text is collected only inside waitForOutput, so output() shows just what those
// calls have read so far.
class Process {
public:
    explicit Process(const std::vector<std::string>& args, const std::string& program = DEMO_HOSTS_BINARY) {
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        // The raw pointers point into the strings of argv, so they are taken only once argv is
        // complete, as adding to it could move the strings. Both vectors must live until
        // posix_spawn returns.
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (auto& a : argv)
            raw.push_back(a.data());
        // posix_spawn finds the end of the argument list by this null pointer.
        raw.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int rc = posix_spawn(&m_pid, raw[0], &actions, nullptr, raw.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its copy of the write end, or read would never report the end of
        // output after the child has gone.
        close(out[1]);
        m_out = out[0];
        if (rc != 0)
            throw std::runtime_error("cannot start " + program);
    }
    ~Process() {
        // A child that was already waited for is left alone, because the system may have given its
        // pid to another process. Otherwise it is killed and then waited for, so that no zombie
        // stays behind.
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        close(m_out);
    }
    // Reads output until `needle` shows up, the process closes its output, or the time runs out.
    bool waitForOutput(const std::string& needle, std::chrono::milliseconds timeout) {
        // The deadline is fixed once, so a process that keeps printing small pieces cannot stretch
        // the wait.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (m_output.find(needle) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{m_out, POLLIN, 0};
            // poll also wakes when the child closes its output; read then returns 0 and the wait
            // ends early instead of using up the timeout.
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buffer[512];
            const ssize_t n = read(m_out, buffer, sizeof buffer);
            if (n <= 0)
                return m_output.find(needle) != std::string::npos;
            m_output.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    // The exit status, or -1 when it does not end in time.
    int waitExit(std::chrono::milliseconds timeout) {
        // Asks every 10 ms without blocking, so the time limit holds. Death by a signal gives 128
        // plus its number, as in a shell: SIGKILL (9) gives 137. Once a status has been returned
        // the child is reaped, so a further call finds no child and ends with -1 after its full
        // timeout.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }
    void signal(int sig) { kill(m_pid, sig); }
    const std::string& output() const { return m_output; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    bool m_exited = false;
    std::string m_output;
};

int randomBasePort() {
    // A new seed on every call lets a retry after a busy port land on a different range.
    std::mt19937 random(std::random_device{}());
    return randomBasePortBesideDefault(random, kOwnBasePortLow, kOwnBasePortHigh);
}

std::vector<std::string> argsFor(const TempDir& data, int basePort) {
    return {"--data-dir",  data.path().string(),    "--media-dir", sharedMediaDir().string(),
            "--base-port", std::to_string(basePort)};
}

TEST(ProcessTest, servesAfterReadyAndStopsCleanlyOnSigtermAndSigint) {
    // Make sure the shared media exist, so the binary's start is quick.
    { TestService warmUp; }
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        TempDir data;
        for (int attempt = 0; attempt < 10; ++attempt) {
            // Nothing reserves the ports between choosing them and the binary's start, so a busy
            // range leads to another try, up to ten; any other failure to get ready ends the test.
            const int base = randomBasePort();
            Process process(argsFor(data, base));
            if (!process.waitForOutput("demo-hosts ready", 30s)) {
                if (process.output().find("cannot listen") != std::string::npos)
                    continue; // another program holds one of these ports; try another range
                FAIL() << process.output();
            }
            httplib::Client cli("127.0.0.1", base + 2);
            cli.set_connection_timeout(2);
            cli.set_read_timeout(5);
            const auto reply =
                cli.Post("/get_swf.php", "parse_var=swfff", "application/x-www-form-urlencoded");
            ASSERT_TRUE(reply);
            EXPECT_EQ(decodeForm(reply->body)["ads_flash"], "ready");
            process.signal(sig);
            // Status 0 means the process ended by itself; had the signal killed it, waitExit would
            // give 128 or more.
            EXPECT_EQ(process.waitExit(5s), 0) << process.output();
            return;
        }
        FAIL() << "no free port range";
    }
}

TEST(ProcessTest, refusesBadOptionsAndBusyPorts) {
    TempDir data;
    {
        Process bad({"--fault", "moon:drop"});
        // Bad options end with status 2 and a busy port, further down, with 1, so the two kinds of
        // failure can be told apart.
        EXPECT_EQ(bad.waitExit(5s), 2);
    }
    {
        Process bad({"--artist-id", "../escape"});
        EXPECT_EQ(bad.waitExit(5s), 2);
    }
    TestService running;
    // The running service holds this very range, so the second process must find its first port
    // taken.
    Process second(argsFor(data, running.port(HostKind::AppServices)));
    EXPECT_EQ(second.waitExit(10s), 1);
    // The pipe keeps what the process wrote before it ended, so its message can still be read
    // after waitExit.
    second.waitForOutput("cannot listen", 1s);
    EXPECT_NE(second.output().find("cannot listen"), std::string::npos) << second.output();
}

// Whether a process has ended: gone, or a zombie its new parent (init) has not reaped yet.
bool hasEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    // The line reads like "4242 (demo-hosts) Z 1": the state letter is two places after the
    // closing parenthesis. The last one is searched for, since the name itself may contain
    // parentheses.
    const auto afterName = line.rfind(')');
    return afterName == std::string::npos || line.compare(afterName + 2, 1, "Z") == 0;
}

// A shell starts the hosts and is then killed, as a test's process is on a timeout: the hosts started with
// --exit-with-parent stop by themselves; without it they would serve on with nobody to stop them.
TEST(ProcessTest, hostsStartedToExitWithTheirParentStopWhenItIsKilled) {
    { TestService warmUp; }
    TempDir data;
    for (int attempt = 0; attempt < 10; ++attempt) {
        // With sh -c, the first argument after the script becomes $0, here the binary, and the
        // rest become "$@". The shell starts it in the background, prints its pid and then waits,
        // so it stays alive as the parent until it is killed.
        std::vector<std::string> args = {"-c", "\"$0\" \"$@\" & echo \"hosts $!\"; wait", DEMO_HOSTS_BINARY,
                                         "--exit-with-parent", "--no-live"};
        const auto hostArgs = argsFor(data, randomBasePort());
        args.insert(args.end(), hostArgs.begin(), hostArgs.end());
        Process shell(args, "/bin/sh");
        if (!shell.waitForOutput("demo-hosts ready", 30s)) {
            if (shell.output().find("cannot listen") != std::string::npos)
                continue;
            FAIL() << shell.output();
        }
        const auto at = shell.output().find("hosts ");
        ASSERT_NE(at, std::string::npos) << shell.output();
        // For "hosts 4242" the number starts six characters in, and stol stops at the line's end.
        const pid_t hosts = static_cast<pid_t>(std::stol(shell.output().substr(at + 6)));
        shell.signal(SIGKILL);
        // This reaps the shell. The hosts are its child and not the test's, so waitpid cannot
        // watch them and hasEnded is asked instead.
        shell.waitExit(5s);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!hasEnded(hosts) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        // The result is taken before the fallback kill, so that the clean-up cannot turn a failure
        // into a pass.
        const bool ended = hasEnded(hosts);
        if (!ended)
            kill(hosts, SIGKILL);
        EXPECT_TRUE(ended) << "the hosts outlived the process that started them";
        return;
    }
    FAIL() << "no free port range";
}

// A narrow range around the default run shows every base it can give: all of them but those whose six ports
// (five hosts and the RTMP server) would meet 47801-47806.
TEST(ProcessTest, randomBasePortsKeepClearOfTheDefaultRun) {
    // The fixed seed makes the draws repeatable. With 12 allowed bases, 2000 draws are ample for
    // each to turn up.
    std::mt19937 random(7);
    std::set<int> drawn;
    for (int i = 0; i < 2000; ++i)
        drawn.insert(randomBasePortBesideDefault(random, 47790, 47812));
    std::set<int> expected;
    for (int base = 47790; base <= 47812; ++base)
        if (base + kPortsPerRun - 1 < kDefaultBasePort || base > kDefaultBasePort + kPortsPerRun - 1)
            expected.insert(base);
    EXPECT_EQ(drawn, expected);
    // These lines state the edges as plain numbers, apart from the constants used above. Base
    // 47795 ends at port 47800 and 47807 starts just past the default run, so both are allowed;
    // 47796 would reach 47801 and 47806 would start on the last default port.
    EXPECT_EQ(*expected.rbegin(), 47812);
    EXPECT_EQ(expected.count(47795) + expected.count(47807), 2u);
    EXPECT_EQ(expected.count(47796) + expected.count(47806), 0u);
}

} // namespace
} // namespace demohosts::test
