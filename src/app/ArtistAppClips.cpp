#include "app/ArtistApp.h"

#include "ads/VideoBanner.h"
#include "shell/HubScreen.h"
#include "shell/ListDrawer.h"
#include "shell/NameTicker.h"

namespace app {

void registerArtistAppClips(stage::ClipRegistry& registry) {
    registry.add<shell::HubScreen>("HubScreen");
    registry.add<shell::ListDrawer>("ListDrawer");
    registry.add<shell::NameTicker>("NameTicker");
    registry.add<ads::VideoBanner>("VideoBanner");
}

} // namespace app
