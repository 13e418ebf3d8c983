#pragma once

// What the whole-process benches read of a process from /proc: its CPU time, its resident memory and that of
// the processes it started (the web engine's zygote, renderers and utilities).

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace benchproc {

// The fields of /proc/<pid>/stat from the third on (the state), after the command's ')', which may itself
// hold spaces and parentheses; empty when the process is gone.
inline std::istringstream statFieldsFromState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    return std::istringstream(close == std::string::npos ? std::string() : text.substr(close + 2));
}

// User plus system CPU time, in clock ticks (fields 14 and 15).
inline long long cpuTicks(pid_t pid) {
    std::istringstream fields = statFieldsFromState(pid);
    std::string field;
    long long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) {
            ticks += std::atoll(field.c_str());
        }
    }
    return ticks;
}

// CPU time run so far by each live thread of a process, in nanoseconds, keyed by thread id
// (/proc/PID/task/TID/schedstat's first field: the scheduler's own count, not rounded to clock ticks).
inline std::map<pid_t, long long> threadCpuNs(pid_t pid) {
    std::map<pid_t, long long> threads;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& entry : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream schedstat(entry.path() / "schedstat");
        long long ns = 0;
        if (schedstat >> ns) {
            threads[std::atoi(entry.path().filename().c_str())] = ns;
        }
    }
    return threads;
}

// A process's CPU over a window, read both ways at each end: the threads' nanoseconds, exact but blind to a
// thread that ends inside the window, and the process's clock ticks, which keep what ended threads ran.
class CpuWindow {
public:
    explicit CpuWindow(pid_t pid)
        : m_pid(pid), m_threadsBefore(threadCpuNs(pid)), m_ticksBefore(cpuTicks(pid)) {}

    // Seconds of CPU since the window opened: the threads' sum when every thread that ran at the start is
    // still there and nothing ran that the sum missed, otherwise the ticks.
    double seconds() const {
        const auto threadsAfter = threadCpuNs(m_pid);
        long long ns = 0;
        for (const auto& [tid, before] : m_threadsBefore) {
            const auto after = threadsAfter.find(tid);
            if (after == threadsAfter.end()) {
                return ticksSeconds();
            }
            ns += after->second - before;
        }
        for (const auto& [tid, after] : threadsAfter) {
            if (!m_threadsBefore.count(tid)) {
                ns += after; // started inside the window
            }
        }
        // A thread that both started and ended inside the window shows only in the ticks (which are rounded
        // down at each end, hence the margin).
        const double exact = static_cast<double>(ns) / 1e9;
        return ticksSeconds() > exact + 0.02 ? ticksSeconds() : exact;
    }

private:
    double ticksSeconds() const {
        return static_cast<double>(cpuTicks(m_pid) - m_ticksBefore) /
               static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

    pid_t m_pid;
    std::map<pid_t, long long> m_threadsBefore;
    long long m_ticksBefore;
};

inline double cpuSeconds(pid_t pid) {
    return static_cast<double>(cpuTicks(pid)) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Resident set size in kB.
inline long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

// What the allocator and the libraries hand back late (freed pages, caches trimmed on a timer) settles within
// a few seconds.
inline long settledResidentKb(pid_t pid) {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    return residentKb(pid);
}

// Parent process id (field 4, the one after the state).
inline pid_t parentOf(pid_t pid) {
    std::istringstream fields = statFieldsFromState(pid);
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    return parent;
}

// Resident memory of every descendant of `root`.
inline long descendantsResidentKb(pid_t root) {
    std::map<pid_t, pid_t> parents;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && std::all_of(name.begin(), name.end(), ::isdigit)) {
            const pid_t pid = std::atoi(name.c_str());
            parents[pid] = parentOf(pid);
        }
    }
    long total = 0;
    for (const auto& [pid, parent] : parents) {
        for (pid_t up = parent; up > 1; up = parents.count(up) ? parents[up] : 0) {
            if (up == root) {
                total += residentKb(pid);
                break;
            }
        }
    }
    return total;
}

} // namespace benchproc
