// Whole-process benchmark of the store's page viewer: artist-app against the demo hosts on loopback,
// offscreen, driven over its automation port.
//  1. from the tap on "dload" to the purchase page's load complete, for the first page of the run (the web
//     engine loads then) and for the later ones;
//  2. resident memory on the product detail before any page, with the page viewer open, and after it is
//     closed (goal: the closed viewer gives back what it took, within 10 MB; the engine itself stays loaded),
//     and what the viewers after the second leave behind each (run with 40 or more pages to tell a leak
//     from the allocator's steps).
// Usage: store_bench [pages]

#include "E2eHarness.h"
#include "ProcessFigures.h"

#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using benchproc::descendantsResidentKb;
using benchproc::residentKb;
using benchproc::settledResidentKb;

using namespace std::chrono_literals;

const std::string kHub = "AppRoot/HubScreen";
const std::string kStore = kHub + "/StoreScreen";

bool purchasePageLoaded(e2e::AutomationClient& app) {
    const QJsonObject page = app.must({{"cmd", "webview"}}).value("embedded").toObject();
    return page.value("open").toBool() && !page.value("loading").toBool() &&
           page.value("url").toString().contains("/out_login.php");
}

// Milliseconds from the tap on "dload" to the page's load complete, polled on loopback.
double openPurchasePage(e2e::AutomationClient& app) {
    const auto start = std::chrono::steady_clock::now();
    app.press(kStore + "/dload");
    // Polled tightly rather than with the harness's 50 ms step, which would round every figure up.
    const auto deadline = start + 60s;
    while (!purchasePageLoaded(app)) {
        if (std::chrono::steady_clock::now() > deadline) {
            throw std::runtime_error("the purchase page never loaded");
        }
        std::this_thread::sleep_for(2ms);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void closePage(e2e::AutomationClient& app) {
    app.press(kStore + "/bbc");
    app.waitForLabel(kStore, "detail", 15s);
}

} // namespace

int main(int argc, char** argv) {
    const int pages = argc > 1 ? std::max(2, std::atoi(argv[1])) : 6;
    try {
        e2e::TempDir scratch;
        e2e::DemoHosts hosts(scratch.path() / "hosts");
        e2e::AppRun run(hosts, scratch.path() / "app", scratch.path() / "env");
        e2e::AutomationClient app(run.automationPort());
        const pid_t pid = run.process().pid();
        e2e::logInAsDemoFan(app, 30s);
        e2e::openFromListDrawer(app, "art_list", "music", 30s);
        app.waitFor(
            kStore + "/catalogue/kinetic/content/product_0/picture",
            [](const QJsonObject& o) { return o.value("loaded").toBool(); }, "to show the mix's picture",
            30s);
        app.press(kStore + "/catalogue/kinetic/content/product_0");
        app.waitForLabel(kStore, "detail");
        const long detailKb = settledResidentKb(pid);

        std::vector<double> times;
        long firstOpenKb = 0;
        long firstClosedKb = 0;
        long secondClosedKb = 0;
        long lastOpenKb = 0;
        for (int i = 0; i < pages; ++i) {
            times.push_back(openPurchasePage(app));
            const long openKb = settledResidentKb(pid);
            closePage(app);
            const long closedKb = settledResidentKb(pid);
            if (i == 0) {
                firstOpenKb = openKb;
                firstClosedKb = closedKb;
            } else if (i == 1) {
                secondClosedKb = closedKb;
            }
            lastOpenKb = openKb;
            std::printf("page %d: %.0f ms to load complete; resident %.1f MB open, %.1f MB closed; engine "
                        "helper processes %.1f MB\n",
                        i + 1, times.back(), openKb / 1024.0, closedKb / 1024.0,
                        descendantsResidentKb(pid) / 1024.0);
        }
        std::vector<double> later(times.begin() + 1, times.end());
        std::sort(later.begin(), later.end());
        std::printf(
            "tap on dload to load complete: first page %.0f ms, later pages median %.0f ms (min %.0f, "
            "max %.0f)\n",
            times.front(), later[later.size() / 2], later.front(), later.back());
        const long lastClosedKb = settledResidentKb(pid);
        std::printf(
            "resident memory: detail before any page %.1f MB; first viewer open %.1f MB, closed %.1f MB "
            "(%+.1f MB given back); last viewer open %.1f MB, closed %.1f MB (%+.1f MB given back, goal "
            "within 10 MB of what it took)\n",
            detailKb / 1024.0, firstOpenKb / 1024.0, firstClosedKb / 1024.0,
            (firstOpenKb - firstClosedKb) / 1024.0, lastOpenKb / 1024.0, lastClosedKb / 1024.0,
            (lastOpenKb - lastClosedKb) / 1024.0);
        // The second viewer still warms the engine up; what stays after each later one is the creep a leak
        // would show.
        std::printf(
            "viewer closed: second %.1f MB, last %.1f MB: %+.1f MB over %d later viewers (%+.0f kB each)\n",
            secondClosedKb / 1024.0, lastClosedKb / 1024.0, (lastClosedKb - secondClosedKb) / 1024.0,
            pages - 2, pages > 2 ? static_cast<double>(lastClosedKb - secondClosedKb) / (pages - 2) : 0.0);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "store_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
