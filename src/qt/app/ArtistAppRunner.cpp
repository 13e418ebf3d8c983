#include "qt/app/ArtistAppRunner.h"

#include "AppConfig.h"
#include "app/ArtistApp.h"
#include "net/HostBaseUrls.h"
#include "net/LoopbackHostPorts.h"
#include "qt/AutomationDriver.h"
#include "qt/AutomationPort.h"
#include "qt/FontConfigWarmUp.h"
#include "qt/MediaRegistryWarmUp.h"
#include "qt/NetworkEngine.h"
#include "qt/QtPlatform.h"
#include "qt/RaiseWindow.h"
#include "qt/SessionBusPresence.h"
#include "qt/SingleInstance.h"
#include "qt/StageWidget.h"
#include "qt/Tour.h"
#include "qt/WindowIcon.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QMetaObject>
#include <QTimer>

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qtplatform {

namespace {

// The web engine refuses to start as root with its sandbox on, and then ends the whole process. Decided
// before anything of Qt runs, since the engine reads the variable when it starts its helpers.
bool turnOffWebSandboxForRoot() {
    if (::geteuid() != 0) {
        return false;
    }
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    return true;
}

// The value of --data-dir, read before the QApplication exists (the folders libraries cache in must be set
// before any of them starts); empty when not given.
std::string dataDirArgument(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) {
            return argv[i + 1];
        }
        if (std::strncmp(argv[i], "--data-dir=", 11) == 0) {
            return argv[i] + 11;
        }
    }
    return {};
}

// The per-user app data folder, as Qt will name it (QStandardPaths::AppDataLocation of "artist-app"), worked
// out before Qt starts.
std::string defaultDataDirBeforeQt() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && dataHome[0] == '/') {
        return std::string(dataHome) + "/artist-app";
    }
    return home && home[0] ? std::string(home) + "/.local/share/artist-app" : std::string();
}

// Libraries write caches under the user's cache folder (the media framework's plugin registry, font caches,
// the web engine's helpers): those go under the data folder, so a run writes nowhere else. A data folder that
// was named takes the user's config and data folders too (the web engine keeps its profile's preferences in
// the data folder); the default one leaves them, since the desktop's settings are read from there and the
// default data folder is itself found through the data folder, the engine's preferences landing inside it.
void keepLibraryFilesUnder(const std::string& namedDataDir) {
    const std::string dataDir = namedDataDir.empty() ? defaultDataDirBeforeQt() : namedDataDir;
    if (dataDir.empty()) {
        return;
    }
    std::error_code ignored;
    const std::string absolute = std::filesystem::absolute(dataDir, ignored).string();
    // Made now, as the platform would make it (0700), because some libraries make only the last folder of
    // their cache path and give up, with a warning, when the folders above it are missing (the GL
    // driver's shader cache on a first run).
    if (!std::filesystem::exists(absolute, ignored) &&
        std::filesystem::create_directories(absolute, ignored)) {
        ::chmod(absolute.c_str(), 0700);
    }
    std::filesystem::create_directory(absolute + "/cache", ignored);
    ::setenv("XDG_CACHE_HOME", (absolute + "/cache").c_str(), 1);
    if (!namedDataDir.empty()) {
        ::setenv("XDG_CONFIG_HOME", (absolute + "/config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (absolute + "/data").c_str(), 1);
    }
}

// glibc gives every thread that allocates under contention an arena of its own, up to eight per core, and
// hands little of a fragmented arena back: the media framework's and the web engine's many short threads
// left each visit to the video section tens of megabytes heavier. Two arenas keep the growth bounded at no
// cost the app can measure; set before any thread starts.
void boundAllocatorArenas() {
    ::mallopt(M_ARENA_MAX, 2);
}

void printLayoutProblems(const std::vector<std::string>& problems) {
    for (const auto& problem : problems) {
        std::fprintf(stderr, "artist-app: layout error: %s\n", problem.c_str());
    }
}

void listenForLaterLaunches(SingleInstance& instance, QtPlatform& platform, QWidget& window) {
    const bool listening = instance.listen([&platform, &window] {
        platform.log.write("desktop", "a second launch with this data folder raised the window");
        raiseWindow(window);
    });
    if (!listening) {
        platform.log.write("desktop", "cannot listen for later launches; each may open its own window");
    }
}

} // namespace

int runArtistApp(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], MediaRegistryWarmUp::kArgument) == 0) {
        return MediaRegistryWarmUp::runHere() ? 0 : 1;
    }
    boundAllocatorArenas();
    QtVideoPlayerFactory::selectBackend();
    const bool webSandboxOff = turnOffWebSandboxForRoot();
    keepLibraryFilesUnder(dataDirArgument(argc, argv));
    FontConfigWarmUp fonts;
    // The web engine module, loaded later, needs contexts shared from the start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    QApplication::setApplicationName("artist-app");
    const QString title = QString::fromUtf8(config::kArtistName) + QStringLiteral(" fan app");
    QApplication::setApplicationDisplayName(title);
    // The window belongs to the desktop entry: its icon, its name in the shell and its media controls.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(config::kDesktopId));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(config::kArtistName));
    parser.addHelpOption();
    const QCommandLineOption dataDir("data-dir", "Keep every file of the app under DIR.", "DIR");
    const QCommandLineOption nmea("position-nmea", "Replay the device position from an NMEA log.", "FILE");
    const QCommandLineOption noPosition("no-position", "The device offers no position.");
    const QCommandLineOption debugLog("debug-log", "Print the debug log.");
    const QCommandLineOption automation("automation", "Drive the app over 127.0.0.1:PORT.", "ADDRESS");
    const QCommandLineOption tour("tour", "Walk the typical road and save one PNG per screen in DIR.", "DIR");
    const QCommandLineOption firstPaint("report-first-paint", "Print \"first paint\" after the first paint.");
    const QCommandLineOption hostsBasePort(
        "hosts-base-port", "Test hook: the loopback default hosts move to ports N..N+4.", "N");
    parser.addOptions({dataDir, nmea, noPosition, debugLog, automation, tour, firstPaint, hostsBasePort});
    parser.process(application);

    net::HostBaseUrls hosts = net::HostBaseUrls::fromBuild();
    std::string analyticsCollector = config::kAnalyticsCollector;
    std::string pushProvider = config::kPushProvider;
    if (parser.isSet(hostsBasePort)) {
        bool numeric = false;
        const int basePort = parser.value(hostsBasePort).toInt(&numeric);
        const std::optional<net::HostBaseUrls> moved =
            numeric ? net::LoopbackHostPorts::move(hosts, basePort) : std::nullopt;
        if (!moved) {
            std::fprintf(stderr,
                         "artist-app: --hosts-base-port works only in a build on the loopback default "
                         "hosts, with a port from 1 to 65531\n");
            return 2;
        }
        hosts = *moved;
        analyticsCollector = net::LoopbackHostPorts::moveUrl(analyticsCollector, basePort);
        pushProvider = net::LoopbackHostPorts::moveUrl(pushProvider, basePort);
    }

    std::optional<quint16> automationPort;
    if (parser.isSet(automation)) {
        QString error;
        automationPort = AutomationPort::parseAddress(parser.value(automation), error);
        if (!automationPort) {
            std::fprintf(stderr, "artist-app: %s\n", qPrintable(error));
            return 2;
        }
    }

    QtPlatformOptions options;
    options.dataDir = parser.value(dataDir).toStdString();
    if (parser.isSet(noPosition)) {
        options.positionMode = QtPositionSource::Mode::None;
    } else if (parser.isSet(nmea)) {
        options.positionMode = QtPositionSource::Mode::Replay;
        options.nmeaPath = parser.value(nmea).toStdString();
    }
#ifdef NDEBUG
    options.printDebugLog = parser.isSet(debugLog);
#else
    options.printDebugLog = true;
#endif
    options.recordBrowser = automationPort.has_value() || parser.isSet(tour);
    options.openKeychainLater = true;
    options.analyticsCollector = analyticsCollector;
    options.pushProvider = pushProvider;
    // Two apps on one data folder would play two radios and write the same stores: the later one hands over.
    SingleInstance instance(
        QString::fromStdString(options.dataDir.empty() ? QtPlatform::defaultDataDir() : options.dataDir));
    if (instance.askRunningToRaise()) {
        std::printf("artist-app: already running with this data folder; its window was raised\n");
        return 0;
    }
    QtPlatform platform(options);
    // Mapping Qt Network and its libraries takes milliseconds the first frame does not wait for.
    platform.networkModule.hold();
    if (webSandboxOff) {
        platform.log.write("web", "running as root: the web engine's sandbox is turned off");
    }

    app::ArtistApp artist(platform.platform(), hosts);
    StageWidget window(artist.stage());
    window.setWindowTitle(title);
    platform.mediaControls.setWindow(&window);
    platform.notifications.setWindow(&window);
    window.resize(window.sizeHint());
    // Half the design size: below it texts and fields get too small to read and to hit.
    window.setMinimumSize(window.sizeHint() / 2);
    platform.richWebViews.setWindow(&window);
    platform.embeddedWebViews.setMapper([&window](const platform::DesignRect& viewport) {
        return window.toWidget(stage::Rect{viewport.x, viewport.y, viewport.width, viewport.height})
            .toAlignedRect();
    });
    if (const auto& problems = artist.firstScreenLayoutProblems(); !problems.empty()) {
        printLayoutProblems(problems);
        return 1;
    }
    // The other screens' layouts are checked just after the first frame, or when one is about to be shown
    // sooner: a problem ends the app before it shows any of them.
    artist.setOnLayoutProblems([](const std::vector<std::string>& problems) {
        printLayoutProblems(problems);
        QApplication::exit(1);
    });
    if (!artist.launch()) {
        const char* why = "AppRoot cannot be built (no such clip class or layout yet); the stage stays empty";
        platform.log.write("stage", why);
        std::fprintf(stderr, "artist-app: %s\n", why);
    }

    AutomationDriver driver(window, platform);
    std::unique_ptr<AutomationPort> server;
    // The desktop's side of the app waits for the first frame, which needs none of it (nor the keychain,
    // which holds the protected store's key and answers in tens of milliseconds): later launches are
    // heard from then on, and the media controls are found with whatever the player published meanwhile.
    // The icon is drawn by the shell, never on the stage.
    // Automation comes last, so whoever drives the app finds all of it in place.
    const auto joinDesktop = [&] {
        if (!artist.checkRemainingLayouts().empty()) {
            return;
        }
        // The first screen shows "Connecting..." until the store is open and its check can read the login.
        platform.protectedStore->open();
        QApplication::setWindowIcon(WindowIcon::load());
        listenForLaterLaunches(instance, platform, window);
        if (SessionBusPresence::reachable()) {
            platform.mediaControls.connectToBus(QDBusConnection::sessionBus(),
                                                QString::fromUtf8(config::kDesktopId), title,
                                                parser.isSet(dataDir));
        } else {
            platform.log.write("desktop", "no session bus: no media controls");
        }
        MediaRegistryWarmUp::startBeside(QCoreApplication::applicationFilePath());
        if (automationPort) {
            NetworkEngine* network = platform.networkModule.engine();
            server = network ? network->createAutomationPort(driver.commands(), platform.log) : nullptr;
            QString error = QString::fromStdString(platform.networkModule.refusal());
            if (!server || !server->listen(*automationPort, error)) {
                std::fprintf(stderr, "artist-app: automation cannot listen: %s\n", qPrintable(error));
                QApplication::exit(2);
                return;
            }
            // Only the one who started the app reads its output, so the secret goes there and nowhere else.
            std::printf("automation listening on 127.0.0.1:%u secret %s\n",
                        static_cast<unsigned>(server->port()), server->secret().constData());
            std::fflush(stdout);
        }
    };
    // The first screen's requests have waited for the network module. The access manager starts them from the
    // event loop, so the rest of the desktop's side is queued behind them rather than run before they go out.
    const auto loadNetworkThenJoinDesktop = [&] {
        platform.networkModule.release();
        QMetaObject::invokeMethod(&window, joinDesktop, Qt::QueuedConnection);
    };
    window.setOnFirstPaint([&window, &loadNetworkThenJoinDesktop, report = parser.isSet(firstPaint)] {
        if (report) {
            std::printf("first paint\n");
            std::fflush(stdout);
        }
        // Queued, so that the frame reaches the screen first.
        QTimer::singleShot(0, &window, loadNetworkThenJoinDesktop);
    });
    fonts.wait();
    window.show();
    std::unique_ptr<Tour> walk;
    if (parser.isSet(tour)) {
        walk = std::make_unique<Tour>(driver, artist.stage(), platform.log, parser.value(tour).toStdString());
        walk->start([&platform] { platform.lifecycle.quit(); });
    }
    return QApplication::exec();
}

} // namespace qtplatform
