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

} // namespace

stage::LayoutLibrary builtInLayouts() {
    return layoutsWithBuildSettings(embeddedLayouts());
}

ArtistApp::ArtistApp(platform::Platform& platform, net::HostBaseUrls hosts, stage::StageOptions options,
                     stage::LayoutLibrary layouts)
    : m_platform(platform), m_layouts(std::move(layouts)) {
    registerArtistAppClips(m_registry);
    m_stage = std::make_unique<stage::Stage>(m_platform, m_layouts, m_registry, options);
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

bool ArtistApp::launch() {
    const auto problems = layoutProblems();
    for (const auto& problem : problems) {
        m_platform.log.write("stage", problem);
    }
    // A screen whose layout disagrees with its code would fail the fan somewhere later; refuse it now.
    return problems.empty() && m_stage->setRoot("AppRoot") != nullptr;
}

} // namespace app
