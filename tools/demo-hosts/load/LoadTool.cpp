// Load on a running demo-hosts process: N clients at once, each sending one kind of request in a loop for a
// fixed time, then the throughput, the latency percentiles, the failures and (given the process id) the
// hosts' peak resident memory.
//
//   demo-hosts-load --base-port 47801 [--clients 50] [--seconds 10] [--pid PID] [--idle N] [--slowloris N]
//                   SCENARIO...
//   SCENARIO = form-keepalive | form-close | feed | media | login
//
// --idle N keeps N more connections open to the scenario's host that never send a byte, --slowloris N keeps
// N that send a request's head one line a second and never finish it; both are opened again whenever the
// host closes them, for as long as the scenario runs.
//
// Loopback only: the host is always 127.0.0.1. Clients write without delay (TCP_NODELAY), as the app's
// HTTP stack does, so a pause on a kept-alive connection is the server's.

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Scenario {
    std::string name;
    int hostOffset; // 0 app services .. 4 radio
    bool post;
    std::string path;
    std::string body;
    bool keepAlive;
};

std::vector<Scenario> scenarios() {
    const std::string login = "email=fan%40example.com&pass=demo-pass&art_id=demo01&lon=&lat=";
    return {
        {"form-keepalive", 0, true, "/info_for_app.php", "parse_var=thebio", true},
        {"form-close", 0, true, "/info_for_app.php", "parse_var=thebio", false},
        {"feed", 0, false, "/photos_xml_parse.php?id=demo01", "", true},
        {"media", 0, false, "/members/demo01/app_orders/Harbour%20Lights/songs/Northbound.mp3", "", true},
        {"login", 2, true, "/login_artist_app.php", login, true},
    };
}

struct Outcome {
    std::vector<double> latenciesMs;
    long failures = 0;
    long bytes = 0;
};

long peakResidentKib(long pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

Outcome runClient(const Scenario& s, int port, Clock::time_point end) {
    Outcome out;
    auto connect = [&] {
        auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
        // The library's client closes after each request unless told to keep alive; asking it explicitly
        // not to (set_keep_alive(false)) makes every request of Debian's 0.11.4 fail to connect.
        if (s.keepAlive)
            client->set_keep_alive(true);
        client->set_tcp_nodelay(true);
        client->set_connection_timeout(5);
        client->set_read_timeout(30);
        return client;
    };
    auto client = connect();
    while (Clock::now() < end) {
        const auto start = Clock::now();
        const httplib::Result result =
            s.post ? client->Post(s.path, s.body, "application/x-www-form-urlencoded") : client->Get(s.path);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (result && result->status == 200) {
            out.latenciesMs.push_back(ms);
            out.bytes += static_cast<long>(result->body.size());
        } else {
            ++out.failures;
            client = connect();
        }
    }
    return out;
}

int openConnection(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Holds `idle` silent and `slow` slowloris connections to the port until `stop`, reopening what the host
// closes. Returns how many times the host closed one.
long holdConnections(int port, int idle, int slow, const std::atomic<bool>& stop) {
    struct Held {
        int fd;
        bool slow;
    };
    std::vector<Held> held;
    for (int i = 0; i < idle + slow; ++i)
        held.push_back({openConnection(port), i >= idle});
    const std::string head = "POST /login_artist_app.php HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (Held& h : held)
        if (h.slow && h.fd >= 0)
            ::send(h.fd, head.data(), head.size(), MSG_NOSIGNAL);
    long closedByHost = 0;
    auto lastTrickle = Clock::now();
    while (!stop) {
        std::vector<pollfd> polled;
        for (const Held& h : held)
            polled.push_back({h.fd, POLLIN, 0});
        ::poll(polled.data(), polled.size(), 100);
        const bool trickle = Clock::now() - lastTrickle >= std::chrono::seconds(1);
        if (trickle)
            lastTrickle = Clock::now();
        for (std::size_t i = 0; i < held.size(); ++i) {
            Held& h = held[i];
            bool reopen = h.fd < 0;
            if (!reopen && (polled[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buffer[4096];
                reopen = ::recv(h.fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0;
            }
            if (!reopen && h.slow && trickle)
                reopen = ::send(h.fd, "X-Wait: 1\r\n", 11, MSG_NOSIGNAL) != 11;
            if (reopen) {
                closedByHost += h.fd >= 0 ? 1 : 0;
                if (h.fd >= 0)
                    ::close(h.fd);
                h.fd = openConnection(port);
                if (h.slow && h.fd >= 0)
                    ::send(h.fd, head.data(), head.size(), MSG_NOSIGNAL);
            }
        }
    }
    for (const Held& h : held)
        if (h.fd >= 0)
            ::close(h.fd);
    return closedByHost;
}

// Room for every held connection and the clients: a thousand connections pass the usual soft limit.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

double percentile(std::vector<double>& sorted, double p) {
    if (sorted.empty())
        return 0;
    const auto index = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1));
    return sorted[index];
}

} // namespace

int main(int argc, char** argv) {
    int basePort = 47801;
    int clients = 50;
    double seconds = 10;
    long pid = 0;
    int idle = 0;
    int slowloris = 0;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--base-port")
            basePort = std::atoi(value().c_str());
        else if (arg == "--clients")
            clients = std::max(1, std::atoi(value().c_str()));
        else if (arg == "--seconds")
            seconds = std::max(0.1, std::atof(value().c_str()));
        else if (arg == "--pid")
            pid = std::atol(value().c_str());
        else if (arg == "--idle")
            idle = std::max(0, std::atoi(value().c_str()));
        else if (arg == "--slowloris")
            slowloris = std::max(0, std::atoi(value().c_str()));
        else
            wanted.push_back(arg);
    }
    if (wanted.empty()) {
        std::fprintf(stderr, "usage: demo-hosts-load --base-port N [--clients N] [--seconds S] [--pid PID] "
                             "[--idle N] [--slowloris N] form-keepalive|form-close|feed|media|login...\n");
        return 2;
    }
    raiseDescriptorLimit();
    std::printf("%-15s %7s %9s %9s %9s %9s %8s %10s\n", "scenario", "clients", "req/s", "p50 ms", "p99 ms",
                "max ms", "failed", "peak KiB");
    int status = 0;
    for (const std::string& name : wanted) {
        const auto all = scenarios();
        const auto found =
            std::find_if(all.begin(), all.end(), [&](const Scenario& s) { return s.name == name; });
        if (found == all.end()) {
            std::fprintf(stderr, "unknown scenario %s\n", name.c_str());
            return 2;
        }
        std::atomic<bool> stopHolding{false};
        long closedByHost = 0;
        std::thread holder;
        if (idle + slowloris > 0) {
            holder = std::thread([&] {
                closedByHost = holdConnections(basePort + found->hostOffset, idle, slowloris, stopHolding);
            });
            // The held connections are all open and waiting before the first request goes out.
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                         std::chrono::duration<double>(seconds));
        std::vector<Outcome> outcomes(static_cast<std::size_t>(clients));
        std::vector<std::thread> threads;
        const auto started = Clock::now();
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                outcomes[static_cast<std::size_t>(c)] = runClient(*found, basePort + found->hostOffset, end);
            });
        for (auto& t : threads)
            t.join();
        stopHolding = true;
        if (holder.joinable()) {
            holder.join();
            std::printf("held %d idle and %d slowloris connections; the host closed %ld of them\n", idle,
                        slowloris, closedByHost);
        }
        const double took = std::chrono::duration<double>(Clock::now() - started).count();
        std::vector<double> all_ms;
        long failures = 0;
        for (auto& o : outcomes) {
            all_ms.insert(all_ms.end(), o.latenciesMs.begin(), o.latenciesMs.end());
            failures += o.failures;
        }
        std::sort(all_ms.begin(), all_ms.end());
        std::printf("%-15s %7d %9.0f %9.1f %9.1f %9.1f %8ld %10ld\n", name.c_str(), clients,
                    static_cast<double>(all_ms.size()) / took, percentile(all_ms, 0.5),
                    percentile(all_ms, 0.99), all_ms.empty() ? 0.0 : all_ms.back(), failures,
                    pid ? peakResidentKib(pid) : -1L);
        std::fflush(stdout);
        if (all_ms.empty())
            status = 1;
    }
    return status;
}
