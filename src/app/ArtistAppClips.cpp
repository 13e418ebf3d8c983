#include "app/ArtistApp.h"

namespace app {

void registerArtistAppClips(stage::ClipRegistry& registry) {
    (void)registry;
}

} // namespace app
