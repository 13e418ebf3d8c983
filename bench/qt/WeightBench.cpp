// Whole-process benchmark of the app's weight: artist-app against the demo hosts (with their live streams) on
// loopback, offscreen, driven over its automation port.
//  1. resident memory on the hub's menu after logging in, against the bare window with a line of text
//     (bare_window --text) after its first paint (goal: at most 1.3 times the bare window);
//  2. resident memory on the hub's menu after every section was visited once, twice and three times, against
//     the hub before (goal: the first tour adds at most 120 MB, the web engine's share in it; the later
//     tours at most 10 MB in all).
// Only the app's own process is counted; the web engine's helper processes are printed beside it.
// The first tour also reads the hub after each section, and splits what the tour kept by mapping: the
// allocator's heaps, other anonymous memory and each mapped file.
// Usage: weight_bench [tours] [--by-section] (which also splits each section's growth by mapping); with 0
// tours, only the hub's menu against the bare window.

#include "E2eHarness.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string kHub = "AppRoot/HubScreen";
const std::string kInfo = kHub + "/StreamInfoScreen";
constexpr int kAppServicesHost = 0;
// Libraries whose presence explains a figure: the media framework's Vulkan plugin and what it brings, and
// the modules' heavy libraries (loaded with the first live stream, and the first sound or video).
const std::vector<std::string> kWatchedLibraries = {"libgstvulkan",   "libvulkan",          "libLLVM",
                                                    "libgstdecklink", "libgstvideo4linux2", "libgstuvch264",
                                                    "libavcodec",     "libQt6Multimedia",   "libpulse"};

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

pid_t parentOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return 0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    fields >> state >> parent;
    return parent;
}

// Resident memory of every descendant of `root` (the web engine's zygote, renderers and utilities).
long descendantsResidentKb(pid_t root) {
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

// What the allocator and the libraries hand back late (freed pages, caches trimmed on a timer) settles within
// a few seconds.
long settledResidentKb(pid_t pid) {
    std::this_thread::sleep_for(3s);
    return residentKb(pid);
}

// The shared libraries the process has mapped, and which of `watched` are among them.
std::string mappedLibraries(pid_t pid, const std::vector<std::string>& watched) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<std::string> files;
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) {
            files.push_back(line.substr(slash));
        }
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    std::string seen;
    for (const auto& name : watched) {
        if (std::any_of(files.begin(), files.end(),
                        [&](const std::string& file) { return file.find(name) != std::string::npos; })) {
            seen += " " + name;
        }
    }
    return std::to_string(files.size()) + " libraries" + (seen.empty() ? "" : ", among them" + seen);
}

// Resident memory by mapping: each file by its name, the main heap, and anonymous memory in two kinds: the
// allocator's extra arenas (each starts on a 64 MB boundary, its reservation's size) and the rest (thread
// stacks, big allocations, the engines' own pools).
using MappingUse = std::map<std::string, long>;

std::string mappingKind(const std::string& path, unsigned long start) {
    constexpr unsigned long kArenaReservation = 64UL << 20;
    if (path.empty()) {
        return start % kArenaReservation == 0 ? "[anonymous: allocator arenas]" : "[anonymous: other]";
    }
    if (path.front() == '[') {
        return path;
    }
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

MappingUse residentByMapping(pid_t pid) {
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
    MappingUse use;
    std::string kind;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long start = 0;
        unsigned long end = 0;
        char dash = 0;
        std::istringstream header(line);
        if (header >> std::hex >> start >> dash >> end && dash == '-') {
            std::string perms;
            std::string offset;
            std::string device;
            std::string inode;
            std::string path;
            header >> perms >> offset >> device >> inode;
            std::getline(header >> std::ws, path);
            kind = mappingKind(path, start);
        } else if (line.rfind("Rss:", 0) == 0) {
            use[kind] += std::atol(line.c_str() + 4);
        }
    }
    return use;
}

// The mappings that grew most between `before` and `after`, largest first, with the rest summed.
void printGrowthByMapping(const MappingUse& before, const MappingUse& after, std::size_t shown) {
    std::vector<std::pair<long, std::string>> growth;
    for (const auto& [kind, kb] : after) {
        const auto was = before.find(kind);
        growth.emplace_back(kb - (was == before.end() ? 0 : was->second), kind);
    }
    for (const auto& [kind, kb] : before) {
        if (!after.count(kind)) {
            growth.emplace_back(-kb, kind);
        }
    }
    std::sort(growth.begin(), growth.end(), std::greater<>());
    long rest = 0;
    std::size_t restCount = 0;
    for (std::size_t i = 0; i < growth.size(); ++i) {
        if (i < shown) {
            std::printf("  %+8.1f MB  %s\n", static_cast<double>(growth[i].first) / 1024.0,
                        growth[i].second.c_str());
        } else {
            rest += growth[i].first;
            ++restCount;
        }
    }
    std::printf("  %+8.1f MB  the other %zu mappings\n", static_cast<double>(rest) / 1024.0, restCount);
}

// smaps_rollup's split of the resident set: anonymous, file-backed and shared memory.
void printRollup(pid_t pid, const char* when) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::printf("%s:", when);
    for (std::string line; std::getline(rollup, line);) {
        for (const char* field :
             {"Rss:", "Anonymous:", "Shared_Clean:", "Private_Clean:", "Private_Dirty:"}) {
            if (line.rfind(field, 0) == 0) {
                std::printf(" %s %.1f MB", field,
                            static_cast<double>(std::atol(line.c_str() + std::strlen(field))) / 1024.0);
            }
        }
    }
    std::printf("\n");
}

double mb(long kb) {
    return static_cast<double>(kb) / 1024.0;
}

struct BareWindowUse {
    long kb = 0;
    MappingUse byMapping;
};

// The bare window's resident memory a second after its first paint, in all and by mapping.
BareWindowUse bareWindowUse() {
    e2e::ChildProcess bare(BARE_WINDOW_PATH, {"--text"}, {{"QT_QPA_PLATFORM", "offscreen"}});
    if (!bare.waitForOutput("first paint", 20s)) {
        throw std::runtime_error("the bare window never painted");
    }
    std::this_thread::sleep_for(1s);
    BareWindowUse use{residentKb(bare.pid()), residentByMapping(bare.pid())};
    bare.signal(SIGTERM);
    bare.waitExit(5s);
    return use;
}

bool embeddedPageLoaded(e2e::AutomationClient& app) {
    const QJsonObject page = app.must({{"cmd", "webview"}}).value("embedded").toObject();
    return page.value("open").toBool() && !page.value("loading").toBool();
}

void waitForEmbeddedPage(e2e::AutomationClient& app) {
    if (!e2e::waitUntil([&] { return embeddedPageLoaded(app); }, 30s)) {
        throw std::runtime_error("the member page never loaded");
    }
}

// The live surface at `player` draws pictures.
void waitForLivePictures(e2e::AutomationClient& app, const std::string& player) {
    app.waitFor(
        player + "/stream_video",
        [](const QJsonObject& o) {
            return o.value("state").toString() == "playing" && o.value("framesDrawn").toInt() > 0;
        },
        "to draw the stream's pictures", 30s);
}

// One visit: from the hub's menu into a section, through what it shows, and back to the menu.
struct Visit {
    std::string name;
    std::function<void(e2e::AutomationClient&)> walk;
};

// Every section of the hub, each left by its own way back. The photos frame is left out: it logs the
// member out, and the tours after it would start from the member screen.
std::vector<Visit> sections() {
    const auto dwell = [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); };
    return {
        {"gallery",
         [](e2e::AutomationClient& app) {
             app.press(kHub + "/gallery_btn");
             app.waitForLabel(kHub + "/PhotoGalleryScreen", "strip");
             app.waitFor(
                 kHub + "/PhotoGalleryScreen/kinetic/content/photo1",
                 [](const QJsonObject& o) { return o.value("ok").toBool(); }, "to place the second photo");
             app.press(kHub + "/PhotoGalleryScreen/bicc");
         }},
        {"video advert",
         [dwell](e2e::AutomationClient& app) {
             app.press(kHub + "/vid");
             app.waitForLabel(kHub, "vid");
             app.waitFor(
                 kHub + "/VideoSectionScreen/ply",
                 [](const QJsonObject& o) { return o.value("visible").toBool(); }, "to offer the video");
             app.press(kHub + "/VideoSectionScreen/ply");
             app.waitForLabel(kHub, "newvid", 30s);
             app.waitFor(
                 kHub + "/myVideo_1",
                 [](const QJsonObject& o) {
                     return o.value("state").toString() == "playing" && o.value("hasFrame").toBool();
                 },
                 "to play the advert", 30s);
             dwell(2s);
             app.press(kHub + "/adback");
         }},
        {"live stream",
         [dwell](e2e::AutomationClient& app) {
             app.press(kHub + "/liv");
             app.waitForLabel(kHub, "Live");
             app.waitFor(
                 kInfo + "/flyer", [](const QJsonObject& o) { return o.value("loaded").toBool(); },
                 "to load the flyer", 30s);
             app.press(kInfo + "/flyer");
             app.waitForFrame(kInfo, 2);
             app.press(kInfo + "/sbut");
             app.waitForFrame(kInfo + "/view", 3, 30s);
             waitForLivePictures(app, kInfo + "/view/player");
             dwell(2s);
             app.press(kInfo + "/view/player/bbback");
         }},
        {"live channel",
         [dwell](e2e::AutomationClient& app) {
             app.press(kHub + "/liv");
             app.waitForLabel(kHub, "Live");
             app.press(kInfo + "/livv");
             app.waitForFrame(kInfo, 5, 30s);
             waitForLivePictures(app, kInfo + "/channel");
             dwell(2s);
             app.press(kInfo + "/channel/bbback");
             app.waitForFrame(kInfo, 4);
             app.press(kInfo + "/adback");
         }},
        {"radio",
         [dwell](e2e::AutomationClient& app) {
             app.press(kHub + "/radio_btn");
             app.waitForLabel(kHub + "/RadioPlayer", "playing", 30s);
             dwell(2s);
             app.press(kHub + "/back_rad");
         }},
        {"albums",
         [](e2e::AutomationClient& app) {
             const std::string list = kHub + "/album_list";
             e2e::openFromListDrawer(app, "my_list", "list", 30s);
             app.waitFor(
                 list + "/kinetic/content/album_0/cover",
                 [](const QJsonObject& o) { return o.value("loaded").toBool(); },
                 "to show the first album's cover", 30s);
             app.press(list + "/kinetic/content/album_0");
             app.waitForLabel(list + "/AlbumAppRoot", "menu", 30s);
             app.press(list + "/cback");
         }},
        {"store page",
         [](e2e::AutomationClient& app) {
             const std::string store = kHub + "/StoreScreen";
             e2e::openFromListDrawer(app, "art_list", "music", 30s);
             app.waitFor(
                 store + "/catalogue/kinetic/content/product_0/picture",
                 [](const QJsonObject& o) { return o.value("loaded").toBool(); }, "to show the mix's picture",
                 30s);
             app.press(store + "/catalogue/kinetic/content/product_0");
             app.waitForLabel(store, "detail");
             app.waitFor(
                 store + "/AppCard/card", [](const QJsonObject& o) { return o.value("loaded").toBool(); },
                 "to show the card's front", 30s);
             app.waitFor(
                 store + "/dload", [](const QJsonObject& o) { return o.value("visible").toBool(); },
                 "to offer the purchase", 30s);
             app.press(store + "/dload");
             app.waitForLabel(store, "purchase");
             waitForEmbeddedPage(app);
             app.press(store + "/bbc");
             app.waitForLabel(store, "detail");
             app.press(store + "/bbkk2");
         }},
        {"merch page",
         [](e2e::AutomationClient& app) {
             app.press(kHub + "/order");
             app.waitForLabel(kHub, "appinfo");
             waitForEmbeddedPage(app);
             app.press(kHub + "/MerchPage/bbc");
         }},
        {"about",
         [](e2e::AutomationClient& app) {
             app.press(kHub + "/about_btn");
             app.waitForLabel(kHub, "about");
             app.press(kHub + "/sec_back");
         }},
        {"biography",
         [](e2e::AutomationClient& app) {
             app.press(kHub + "/bio2");
             app.waitForLabel(kHub, "bio");
             app.press(kHub + "/bicc");
         }},
        {"artist",
         [](e2e::AutomationClient& app) {
             app.press(kHub + "/artist");
             app.waitForLabel(kHub, "app");
             app.press(kHub + "/back22");
         }},
    };
}

// One tour of every section; with `pid`, the hub's settled memory after each section is printed too, and
// with `bySection` what each section kept, by mapping.
void tour(e2e::AutomationClient& app, pid_t pid = 0, bool bySection = false) {
    long lastKb = pid ? residentKb(pid) : 0;
    MappingUse lastUse = bySection ? residentByMapping(pid) : MappingUse{};
    for (const Visit& visit : sections()) {
        try {
            visit.walk(app);
            app.waitForFrame(kHub, 1, 30s);
        } catch (const std::exception& error) {
            throw std::runtime_error(visit.name + ": " + error.what());
        }
        if (pid) {
            const long kb = settledResidentKb(pid);
            std::printf("  after %-12s %.1f MB (%+.1f MB)\n", visit.name.c_str(), mb(kb), mb(kb - lastKb));
            std::fflush(stdout);
            lastKb = kb;
            if (bySection) {
                MappingUse use = residentByMapping(pid);
                printGrowthByMapping(lastUse, use, 8);
                lastUse = std::move(use);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const int tours = argc > 1 ? std::max(0, std::atoi(argv[1])) : 3;
    const bool bySection = argc > 2 && std::string(argv[2]) == "--by-section";
    try {
        const BareWindowUse bare = bareWindowUse();
        const long bareKb = bare.kb;
        e2e::TempDir scratch;
        e2e::DemoHosts hosts(scratch.path() / "hosts", true);
        if (!hosts.post(kAppServicesHost, "/demo/live", "schedule=flyer&break=off&watch=app")) {
            throw std::runtime_error("the demo hosts did not take the live schedule");
        }
        e2e::AppRun run(hosts, scratch.path() / "app", scratch.path() / "env");
        e2e::AutomationClient app(run.automationPort(), 30s);
        const pid_t pid = run.process().pid();
        e2e::logInAsDemoFan(app, 30s);
        app.waitFor(
            kHub + "/advert", [](const QJsonObject& o) { return o.value("loaded").toBool(); },
            "to load the menu's advert", 30s);
        const long hubKb = settledResidentKb(pid);
        std::printf(
            "resident memory on the hub's menu: %.1f MB; bare window with a line of text %.1f MB; ratio "
            "%.2f (goal <= 1.3); %s\n",
            mb(hubKb), mb(bareKb), static_cast<double>(hubKb) / static_cast<double>(bareKb),
            mappedLibraries(pid, kWatchedLibraries).c_str());
        std::fflush(stdout);
        printRollup(pid, "hub's menu");
        const MappingUse hubUse = residentByMapping(pid);
        std::printf("what the hub's menu holds beyond the bare window, by mapping:\n");
        printGrowthByMapping(bare.byMapping, hubUse, 30);
        std::fflush(stdout);
        if (tours == 0) {
            return 0;
        }
        long firstKb = 0;
        long lastKb = 0;
        for (int i = 1; i <= tours; ++i) {
            tour(app, i == 1 ? pid : 0, bySection);
            lastKb = settledResidentKb(pid);
            if (i == 1) {
                firstKb = lastKb;
                printRollup(pid, "after the first tour");
                std::printf("what the first tour kept, by mapping:\n");
                printGrowthByMapping(hubUse, residentByMapping(pid), 30);
            }
            std::printf("after tour %d of every section: %.1f MB on the hub (%+.1f MB, ratio %.2f to the hub "
                        "before); web engine helpers %.1f MB; %s\n",
                        i, mb(lastKb), mb(lastKb - hubKb),
                        static_cast<double>(lastKb) / static_cast<double>(hubKb),
                        mb(descendantsResidentKb(pid)), mappedLibraries(pid, kWatchedLibraries).c_str());
            std::fflush(stdout);
        }
        std::printf("first tour added %.1f MB (goal <= 120); later tours %+.1f MB in all (goal <= 10)\n",
                    mb(firstKb - hubKb), mb(lastKb - firstKb));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "weight_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
