#include "app/AlbumApp.h"

#include "shell/AlbumAppRoot.h"

namespace app {

// Every clip class of the album app module, one line each.
void registerAlbumAppClips(stage::ClipRegistry& registry) {
    registry.add<shell::AlbumAppRoot>("AlbumAppRoot");
    registerAlbumPlayerClips(registry);
}

} // namespace app
