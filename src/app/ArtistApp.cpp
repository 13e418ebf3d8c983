#include "app/ArtistApp.h"

#include "AppConfig.h"
#include "app/EmbeddedLayouts.h"
#include "identity/LocalStore.h"
#include "net/ServiceClient.h"

namespace app {

stage::LayoutLibrary builtInLayouts() {
    return layoutsWithBuildSettings(embeddedLayouts());
}

ArtistApp::ArtistApp(platform::Platform& platform, net::HostBaseUrls hosts, stage::StageOptions options)
    : m_platform(platform), m_layouts(builtInLayouts()) {
    registerArtistAppClips(m_registry);
    for (const auto& error : m_layouts.errors()) {
        m_platform.log.write("stage", error);
    }
    m_stage = std::make_unique<stage::Stage>(m_platform, m_layouts, m_registry, options);
    m_stage->provide(std::make_shared<net::ServiceClient>(platform.http, platform.log, std::move(hosts)));
    m_stage->provide(
        std::make_shared<identity::LocalStore>(platform.protectedStore, platform.plainStore, platform.log));
}

ArtistApp::~ArtistApp() = default;

bool ArtistApp::launch() {
    return m_stage->setRoot("AppRoot") != nullptr;
}

} // namespace app
