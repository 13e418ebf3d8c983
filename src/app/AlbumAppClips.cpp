#include "app/AlbumApp.h"

namespace app {

// The album app's clips register here as they are written, AlbumAppRoot first; until then the module
// mounts nothing and says so in the debug log.
void registerAlbumAppClips(stage::ClipRegistry&) {}

} // namespace app
