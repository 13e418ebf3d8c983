#pragma once

#include "demohosts/FaultPlan.h"
#include "demohosts/PortRange.h"
#include "demohosts/SampleContent.h"

#include <filesystem>
#include <string>
#include <vector>

namespace demohosts {

struct ServiceConfig {
    std::filesystem::path dataDir;
    std::filesystem::path mediaDir; // empty: dataDir / "media"
    int basePort = kDefaultBasePort;
    Identity identity;
    FaultPlan faults;
    // theserver of the app profile. Empty: the demo RTMP server's own, or "127.0.0.1/live" without it.
    std::string streamServer;
    // Run the RTMP server with its publishers beside the five hosts (the command line does by default).
    bool liveStreams = false;
    int livePort = 0; // 0: the port after the five hosts' (base port + 5)
    // Off: the info picture endpoint says it has none, so the app shows the fallback picture.
    bool infoPicture = true;
    std::string ffmpeg;
    unsigned generateParallel = 0; // 0: one per core, at most 8
    // How long a connection may take to deliver a whole request, headers and body, from the moment it
    // starts waiting for it; past it the connection is closed (RequestDeadlineServer).
    int requestReadLimitMs = 10'000;
};

struct ParsedOptions {
    ServiceConfig config;
    bool showHelp = false;
    // Stop when the process that started this one ends, however it ends: a test or benchmark killed on a
    // timeout must not leave its hosts (and their publishers) running.
    bool exitWithParent = false;
    std::string error; // non-empty: the command line was not usable
};

// The build's default identity and ffmpeg, and the default data folder
// ($XDG_DATA_HOME/artist-demo-hosts, else ~/.local/share/artist-demo-hosts).
ServiceConfig defaultConfig();
ParsedOptions parseOptions(const std::vector<std::string>& args);
std::string usage();

// An identity text becomes part of file paths: it must be a plain name.
bool isSafeName(const std::string& text);

} // namespace demohosts
