/*
 * Puts the album app body together from its layouts, its clip registry and the name of its root
 * class.
 */
#include "app/AlbumApp.h"

#include "app/BuildSettings.h"
#include "app/EmbeddedLayouts.h"
#include "identity/SharedValues.h"
#include "platform/stage/Clip.h"

namespace app {

stage::LayoutLibrary albumLayoutLibrary() {
    return layoutsWithBuildSettings(albumLayouts());
}

std::shared_ptr<const stage::AppBody> albumAppBody() {
    stage::ClipRegistry clips;
    registerAlbumAppClips(clips);
    // The registry is moved in here, so it must be complete by now. SharedValues is made inside
    // the callback, which gives each root its own.
    return std::make_shared<stage::AppBody>(
        "album app", albumLayoutLibrary(), std::move(clips), kAlbumAppRootClass,
        [](stage::Clip& root) { root.provide(std::make_shared<identity::SharedValues>()); });
}

} // namespace app
