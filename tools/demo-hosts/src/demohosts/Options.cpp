/*
 * Turns the command line into a ServiceConfig. Parsing starts from the build's identity and ffmpeg
 * path and from a data folder found through the environment, then lets the arguments overwrite
 * fields from left to right. The first bad argument ends it: its message goes to the error field
 * and the configuration keeps only what came before, so a caller has to look at the error first.
 * Identity texts given as options pass the name check before they are stored.
 */
#include "demohosts/Options.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#ifndef DEMO_DEFAULT_ARTIST_ID
// A build may define any of these four macros itself; the guards then leave its value alone.
#define DEMO_DEFAULT_ARTIST_ID "demo01"
#endif
#ifndef DEMO_DEFAULT_ARTIST_NAME
#define DEMO_DEFAULT_ARTIST_NAME "Nova Lark"
#endif
#ifndef DEMO_DEFAULT_ALBUM_NAME
#define DEMO_DEFAULT_ALBUM_NAME "Paper Moons"
#endif
#ifndef DEMO_FFMPEG
#define DEMO_FFMPEG "/usr/bin/ffmpeg"
#endif

namespace demohosts {

namespace fs = std::filesystem;

ServiceConfig defaultConfig() {
    ServiceConfig config;
    config.identity = {DEMO_DEFAULT_ARTIST_ID, DEMO_DEFAULT_ARTIST_NAME, DEMO_DEFAULT_ALBUM_NAME};
    config.ffmpeg = DEMO_FFMPEG;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // Only an absolute path counts: with XDG_DATA_HOME=data and HOME=/home/u the folder is
    // /home/u/.local/share/artist-demo-hosts. An empty variable is treated like an unset one, and
    // without either the current directory is used.
    if (xdg && *xdg == '/')
        config.dataDir = fs::path(xdg) / "artist-demo-hosts";
    else if (home && *home)
        config.dataDir = fs::path(home) / ".local" / "share" / "artist-demo-hosts";
    else
        config.dataDir = fs::current_path() / "artist-demo-hosts";
    return config;
}

bool isSafeName(const std::string& text) {
    if (text.empty() || text == "." || text == ".." || text.size() > 100)
        return false;
    // The bytes are read as unsigned so that UTF-8 letters pass: as signed chars they would be
    // negative and fall under the 0x20 test.
    for (unsigned char c : text)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::string usage() {
    // The defaults are written out by hand, so a change to kDefaultBasePort or to the data folder
    // has to be repeated in this text.
    return "usage: demo-hosts [options]\n"
           "  --base-port N       ports N..N+4 for AppServices, Company, Network, Ads, Radio (default "
           "47801)\n"
           "  --data-dir DIR      database and media (default $XDG_DATA_HOME/artist-demo-hosts)\n"
           "  --media-dir DIR     media folder (default DATA-DIR/media)\n"
           "  --artist-id ID      sample artist id (build default)\n"
           "  --artist-name NAME  sample artist name (build default)\n"
           "  --album-name NAME   sample album name (build default)\n"
           "  --stream-server S   live stream server in the app profile (default: the demo RTMP server,\n"
           "                      127.0.0.1:PORT/live)\n"
           "  --live-port N       port of the demo RTMP server (default base port + 5)\n"
           "  --no-live           run no RTMP server and no publishers\n"
           "  --no-info-picture   the info picture endpoint has none: the app falls back to its second "
           "picture\n"
           "  --fault RULE        inject a fault, repeatable: [SCOPE:]KIND, KIND one of delay=MS, drop,\n"
           "                      malformed, no-status, http500; SCOPE a host (app, company, network,\n"
           "                      ads, radio) or a path such as /app_ads_list.php\n"
           "  --exit-with-parent  stop when the process that started this one ends\n"
           "  --help              this text\n";
}

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    parsed.config = defaultConfig();
    ServiceConfig& config = parsed.config;
    // ServiceConfig itself starts with live streams off. This has to come before the loop, or it
    // would undo --no-live.
    config.liveStreams = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Parsing goes on after --help, so showHelp and an error can both be set.
        if (arg == "--help" || arg == "-h") {
            parsed.showHelp = true;
            continue;
        }
        if (arg == "--no-info-picture") {
            config.infoPicture = false;
            continue;
        }
        if (arg == "--exit-with-parent") {
            parsed.exitWithParent = true;
            continue;
        }
        if (arg == "--no-live") {
            config.liveStreams = false;
            continue;
        }
        // The options without a value are dealt with above, so whatever gets here needs a
        // following argument. An unknown option in last place ends here too, hence the two-sided
        // message.
        if (i + 1 >= args.size()) {
            parsed.error = "unknown option or missing value: " + arg;
            return parsed;
        }
        // The next argument is taken as it is, even if it looks like an option: "--artist-name
        // --help" sets the name to "--help".
        const std::string& value = args[++i];
        if (arg == "--base-port") {
            int port = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            // The end pointer must reach the end of the text, or "8080x" would pass as 8080. A
            // number too large for an int shows up in ec.
            if (ec != std::errc() || end != value.data() + value.size() || port < 1024 || port > 65531) {
                parsed.error = "--base-port wants a number from 1024 to 65531";
                return parsed;
            }
            config.basePort = port;
        } else if (arg == "--live-port") {
            int port = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            // Zero is refused here, so livePort stays 0 only when the option was not given.
            if (ec != std::errc() || end != value.data() + value.size() || port < 1024 || port > 65535) {
                parsed.error = "--live-port wants a number from 1024 to 65535";
                return parsed;
            }
            config.livePort = port;
        } else if (arg == "--data-dir") {
            // Made absolute at once, so a later change of working directory cannot move the
            // folder.
            config.dataDir = fs::absolute(value);
        } else if (arg == "--media-dir") {
            config.mediaDir = fs::absolute(value);
        } else if (arg == "--artist-id" || arg == "--artist-name" || arg == "--album-name") {
            // One check serves all three options; the conditional below then picks the identity
            // field to assign.
            if (!isSafeName(value)) {
                parsed.error =
                    arg + " wants a plain name: no '/', '\\' or control characters, at most 100 bytes";
                return parsed;
            }
            (arg == "--artist-id"     ? config.identity.artistId
             : arg == "--artist-name" ? config.identity.artistName
                                      : config.identity.albumName) = value;
        } else if (arg == "--stream-server") {
            config.streamServer = value;
        } else if (arg == "--fault") {
            try {
                // Faults add up when the option is repeated, while for the other options with a
                // value the last one wins.
                config.faults.add(FaultPlan::parse(value));
            } catch (const std::invalid_argument& e) {
                parsed.error = e.what();
                return parsed;
            }
        } else {
            parsed.error = "unknown option: " + arg;
            return parsed;
        }
    }
    return parsed;
}

} // namespace demohosts
