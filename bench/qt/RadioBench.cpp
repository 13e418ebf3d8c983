// Whole-process benchmark of the radio: artist-app against the demo hosts, offscreen, driven over its
// automation port. Each CPU figure is set against its baseline, measured in the same run:
//  1. CPU of the idle hub menu against a bare Qt Widgets window left idle as long (goal: at most 0.3 %);
//  2. CPU of the app while the radio plays with its meters moving, over N seconds (goal: at most 1 % of one
//     core), against mpg123 decoding the same MP3 (its CPU per second of sound);
//  3. resident memory while the radio plays against the hub menu before it (goal: at most 10 MB more);
//  4. CPU and memory back on the menu, where nothing of the radio should go on.
// Usage: radio_bench [seconds] [--radio-only]   (--radio-only: the radio's figures alone, for side-by-side
// runs of two builds)

#include "E2eHarness.h"
#include "ProcessFigures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using benchproc::cpuSeconds;
using benchproc::residentKb;

using namespace std::chrono_literals;

// How many times the process's event thread has gone to sleep and been woken (voluntary context switches).
long eventThreadWakeUps(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
            return std::atol(line.c_str() + 24);
        }
    }
    return 0;
}

// The address of the sound that plays, or an empty string.
std::string playingSound(e2e::AutomationClient& app) {
    for (const auto& sound : app.must({{"cmd", "sounds"}}).value("sounds").toArray()) {
        if (sound.toObject().value("state").toString() == "playing") {
            return sound.toObject().value("url").toString().toStdString();
        }
    }
    return {};
}

// CPU of a process over a wall time, in percent of one core.
double cpuPercentOver(pid_t pid, std::chrono::milliseconds wall) {
    const double before = cpuSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(wall);
    const double wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 100.0 * (cpuSeconds(pid) - before) / wallS;
}

// The idle CPU of the bare window (the start-up benchmark's baseline) over the same time as the hub's.
double bareWindowIdlePercent(std::chrono::milliseconds wall) {
    e2e::ChildProcess bare(BARE_WINDOW_PATH, {"--text"}, {{"QT_QPA_PLATFORM", "offscreen"}});
    if (!bare.waitForOutput("first paint", std::chrono::seconds(10))) {
        throw std::runtime_error("the bare window did not paint");
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    return cpuPercentOver(bare.pid(), wall);
}

std::string readCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            out += buffer;
        }
        ::pclose(pipe);
    }
    return out;
}

// mpg123 decoding the radio's MP3 (fetched from the demo hosts) to nowhere: its CPU per second of sound in
// percent, or a negative figure when it cannot be measured.
double mpg123PercentPerSecondOfSound(const std::string& url, const std::filesystem::path& scratch) {
    const QUrl address(QString::fromStdString(url));
    httplib::Client client(address.host().toStdString(), address.port(80));
    const auto reply = client.Get(address.path(QUrl::FullyEncoded).toStdString());
    if (!reply || reply->status != 200 || reply->body.empty()) {
        return -1;
    }
    const std::filesystem::path file = scratch / "radio.mp3";
    std::ofstream(file, std::ios::binary) << reply->body;
    const double seconds = std::atof(
        readCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + file.string() + "'")
            .c_str());
    if (seconds <= 0) {
        return -1;
    }
    struct rusage before {};
    ::getrusage(RUSAGE_CHILDREN, &before);
    // Five passes, so the figure stands above the clock's 1 ms resolution.
    const std::string decode = "mpg123 -q -t '" + file.string() + "' '" + file.string() + "' '" +
                               file.string() + "' '" + file.string() + "' '" + file.string() +
                               "' >/dev/null 2>&1";
    if (std::system(decode.c_str()) != 0) {
        return -1;
    }
    struct rusage after {};
    ::getrusage(RUSAGE_CHILDREN, &after);
    auto toSeconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    const double cpu = toSeconds(after.ru_utime) + toSeconds(after.ru_stime) - toSeconds(before.ru_utime) -
                       toSeconds(before.ru_stime);
    return 100.0 * cpu / (5 * seconds);
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const bool radioOnly = argc > 2 && std::string(argv[2]) == "--radio-only";
    try {
        e2e::TempDir scratch;
        e2e::DemoHosts hosts(scratch.path() / "hosts");
        e2e::AppRun run(hosts, scratch.path() / "app", scratch.path() / "env");
        e2e::AutomationClient app(run.automationPort());
        const std::string hub = "AppRoot/HubScreen";
        e2e::logInAsDemoFan(app, 30s);
        std::this_thread::sleep_for(3s);
        const long menuKb = residentKb(run.process().pid());
        double menuCpu = 0;
        if (!radioOnly) {
            const auto idleWall = std::chrono::milliseconds(1000 * std::max(5, seconds));
            menuCpu = cpuPercentOver(run.process().pid(), idleWall);
            const double bareCpu = bareWindowIdlePercent(idleWall);
            std::printf(
                "idle over %.0f s: hub menu %.2f %% of one core (goal <= 0.3 %%), bare window %.2f %%\n",
                idleWall.count() / 1000.0, menuCpu, bareCpu);
        }

        app.press(hub + "/radio_btn");
        app.waitForLabel(hub + "/RadioPlayer", "playing", 30s);
        std::string soundUrl;
        if (!e2e::waitUntil([&] { return !(soundUrl = playingSound(app)).empty(); }, 30s)) {
            std::fprintf(stderr, "radio_bench: no sound plays (a platform without sound?)\n");
            return 1;
        }
        std::this_thread::sleep_for(3s);
        const double before = cpuSeconds(run.process().pid());
        const long wakeUpsBefore = eventThreadWakeUps(run.process().pid());
        const auto start = std::chrono::steady_clock::now();
        // Sample the meters while measuring, to show they move. Each sample is a request the app serves on
        // its event thread (a wake-up and a walk to the meter), so they come once a second: 2.7 a second took
        // 3 % of the app's samples in a profile, the bench's cost and not the radio's. The gaps alternate,
        // 0.7 and 1.3 s: samples a whole second apart fall on the same point of the frames' and the tone's
        // cycles and can show one level where the meters move.
        std::set<int> meterFrames;
        int samples = 0;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
            meterFrames.insert(app.get(hub + "/RadioPlayer/eqBarLeft1").value("frame").toInt());
            std::this_thread::sleep_for(samples++ % 2 == 0 ? 700ms : 1300ms);
        }
        const double after = cpuSeconds(run.process().pid());
        const long wakeUps = eventThreadWakeUps(run.process().pid()) - wakeUpsBefore;
        const double wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long radioKb = residentKb(run.process().pid());
        const double radioCpu = 100.0 * (after - before) / wallS;
        std::printf("radio playing over %.1f s: %.3f s of CPU, %.2f %% of one core (goal <= 1 %%); the left "
                    "meter showed %zu different levels\n",
                    wallS, after - before, radioCpu, meterFrames.size());
        std::printf("the event thread woke %.1f times a second\n", static_cast<double>(wakeUps) / wallS);
        if (const double mpg123 = mpg123PercentPerSecondOfSound(soundUrl, scratch.path()); mpg123 > 0) {
            std::printf(
                "mpg123 decoding the same MP3: %.3f %% per second of sound; the radio uses %.0f times "
                "that\n",
                mpg123, radioCpu / mpg123);
        } else {
            std::printf("mpg123 decoding the same MP3: not measured (%s)\n", soundUrl.c_str());
        }
        std::printf("resident memory: hub menu %.1f MB, radio playing %.1f MB, %+.1f MB (goal <= +10 MB)\n",
                    menuKb / 1024.0, radioKb / 1024.0, (radioKb - menuKb) / 1024.0);

        if (radioOnly) {
            return 0;
        }
        // Back on the menu nothing of the radio goes on: no sound, no meters, no covers, no wall.
        app.press(hub + "/back_rad");
        app.waitForFrame(hub, 1, 15s);
        std::this_thread::sleep_for(2s);
        const double idleBefore = cpuSeconds(run.process().pid());
        const long idleWakeUpsBefore = eventThreadWakeUps(run.process().pid());
        std::this_thread::sleep_for(5s);
        const double idleAfter = cpuSeconds(run.process().pid());
        std::printf("the event thread woke %.1f times a second on the menu after the radio\n",
                    static_cast<double>(eventThreadWakeUps(run.process().pid()) - idleWakeUpsBefore) / 5.0);
        std::printf(
            "hub menu over 5 s: %.2f %% of one core before the radio, %.2f %% after it; resident memory "
            "%.1f MB after it\n",
            menuCpu, 100.0 * (idleAfter - idleBefore) / 5.0, residentKb(run.process().pid()) / 1024.0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "radio_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
