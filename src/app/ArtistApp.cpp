#include "app/ArtistApp.h"

#include "AppConfig.h"
#include "app/EmbeddedLayouts.h"
#include "identity/LocalStore.h"
#include "net/ServiceClient.h"
#include "platform/MediaSession.h"
#include "platform/stage/LayoutCheck.h"

namespace app {

namespace {

// Object paths of the songs the desktop's media controls show: under the app's own name, never /org/mpris.
std::string trackPathPrefix() {
    std::string path = "/" + std::string(config::kDesktopId) + "/track";
    for (char& c : path) {
        c = c == '.' ? '/' : (c == '-' ? '_' : c);
    }
    return path;
}

constexpr const char* kRootClass = "AppRoot";

} // namespace

stage::LayoutLibrary builtInLayouts() {
    return layoutsWithBuildSettings(embeddedLayouts(), true);
}

ArtistApp::ArtistApp(platform::Platform& platform, net::HostBaseUrls hosts, stage::StageOptions options,
                     stage::LayoutLibrary layouts)
    : m_platform(platform), m_layouts(std::move(layouts)) {
    registerArtistAppClips(m_registry);
    m_stage = std::make_unique<stage::Stage>(m_platform, m_layouts, m_registry, options);
    m_stage->setClassGate([this](const std::string& className) {
        const bool onFirstScreen = m_firstScreenClasses && m_firstScreenClasses->count(className) != 0;
        return onFirstScreen || checkRemainingLayouts().empty();
    });
    auto client = std::make_shared<net::ServiceClient>(platform.http, platform.log, std::move(hosts));
    // The company notice is the cheapest request the app sends: one field out, one short line back, and it
    // changes nothing on the hosts.
    client->watchReachability(
        platform.clock, platform.network,
        net::ServiceRequest(net::Host::Company, "/company_copyright.php").field("post_code", "newyear"));
    client->setOnHostsBack([stage = m_stage.get()] { stage->reloadFailedPictures(); });
    m_stage->provide(std::move(client));
    m_stage->provide(
        std::make_shared<identity::LocalStore>(platform.protectedStore, platform.plainStore, platform.log));
    m_stage->provide(
        std::make_shared<platform::MediaSession>(platform.clock, platform.mediaControls, trackPathPrefix()));
}

ArtistApp::~ArtistApp() = default;

std::vector<std::string> ArtistApp::layoutProblems() const {
    return stage::checkLayouts(m_layouts, m_registry);
}

const std::vector<std::string>& ArtistApp::firstScreenLayoutProblems() {
    if (!m_firstScreenClasses) {
        m_firstScreenClasses = stage::classesOnFirstFrame(m_layouts, kRootClass);
        m_firstScreenProblems = stage::checkLayoutsOf(m_layouts, m_registry, *m_firstScreenClasses);
        for (const auto& problem : m_firstScreenProblems) {
            m_platform.log.write("stage", problem);
        }
    }
    return m_firstScreenProblems;
}

bool ArtistApp::launch() {
    // A screen whose layout disagrees with its code would fail the fan somewhere later; refuse it now. Only
    // the first screen's are checked before it shows: the rest follow just after (checkRemainingLayouts).
    return firstScreenLayoutProblems().empty() && m_stage->setRoot(kRootClass) != nullptr;
}

const std::vector<std::string>& ArtistApp::checkRemainingLayouts() {
    if (!m_remainingProblems) {
        m_remainingProblems = layoutProblems();
        for (const auto& problem : *m_remainingProblems) {
            m_platform.log.write("stage", problem);
        }
        if (!m_remainingProblems->empty() && m_onLayoutProblems) {
            m_onLayoutProblems(*m_remainingProblems);
        }
    }
    return *m_remainingProblems;
}

} // namespace app
