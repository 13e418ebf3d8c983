// Whole-process benchmark of the radio: artist-app against the demo hosts, offscreen, driven over its
// automation port.
//  1. CPU of the app while the radio plays with its meters moving, over N seconds (goal: at most 3 % of one
//     core);
//  2. resident memory while the radio plays against the hub menu before it (goal: at most 10 MB more);
//  3. CPU and memory back on the menu, where nothing of the radio should go on.
// Usage: radio_bench [seconds]

#include "E2eHarness.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// User plus system CPU time of a process, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) {
            ticks += std::atoll(field.c_str());
        }
    }
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Resident set size in kB.
long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

bool somethingPlays(e2e::AutomationClient& app) {
    for (const auto& sound : app.must({{"cmd", "sounds"}}).value("sounds").toArray()) {
        if (sound.toObject().value("state").toString() == "playing") {
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    try {
        e2e::TempDir scratch;
        e2e::DemoHosts hosts(scratch.path() / "hosts");
        e2e::AppRun run(hosts, scratch.path() / "app", scratch.path() / "env");
        e2e::AutomationClient app(run.automationPort());
        const std::string hub = "AppRoot/HubScreen";
        e2e::logInAsDemoFan(app, 30s);
        std::this_thread::sleep_for(3s);
        const long menuKb = residentKb(run.process().pid());
        const double menuBefore = cpuSeconds(run.process().pid());
        std::this_thread::sleep_for(5s);
        const double menuCpu = 100.0 * (cpuSeconds(run.process().pid()) - menuBefore) / 5.0;

        app.press(hub + "/radio_btn");
        app.waitForLabel(hub + "/RadioPlayer", "playing", 30s);
        if (!e2e::waitUntil([&] { return somethingPlays(app); }, 30s)) {
            std::fprintf(stderr, "radio_bench: no sound plays (a platform without sound?)\n");
            return 1;
        }
        std::this_thread::sleep_for(3s);
        const double before = cpuSeconds(run.process().pid());
        const auto start = std::chrono::steady_clock::now();
        // Sample the meters while measuring, to show they move; the samples themselves cost the app little.
        std::set<int> meterFrames;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
            meterFrames.insert(app.get(hub + "/RadioPlayer/eqBarLeft1").value("frame").toInt());
            std::this_thread::sleep_for(370ms);
        }
        const double after = cpuSeconds(run.process().pid());
        const double wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long radioKb = residentKb(run.process().pid());
        std::printf("radio playing over %.1f s: %.3f s of CPU, %.2f %% of one core (goal <= 3 %%); the left "
                    "meter showed %zu different levels\n",
                    wallS, after - before, 100.0 * (after - before) / wallS, meterFrames.size());
        std::printf("resident memory: hub menu %.1f MB, radio playing %.1f MB, %+.1f MB (goal <= +10 MB)\n",
                    menuKb / 1024.0, radioKb / 1024.0, (radioKb - menuKb) / 1024.0);

        // Back on the menu nothing of the radio goes on: no sound, no meters, no covers, no wall.
        app.press(hub + "/back_rad");
        app.waitForFrame(hub, 1, 15s);
        std::this_thread::sleep_for(2s);
        const double idleBefore = cpuSeconds(run.process().pid());
        std::this_thread::sleep_for(5s);
        const double idleAfter = cpuSeconds(run.process().pid());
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
