#pragma once

#include "platform/stage/AppBody.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/LayoutLibrary.h"

#include <memory>

namespace app {

// The outermost clip of the album app module.
inline constexpr const char* kAlbumAppRootClass = "AlbumAppRoot";

// The album app's layouts (layouts/album/ and the shared styles), with the build settings filled in.
stage::LayoutLibrary albumLayoutLibrary();

// Every clip class of the album app module.
void registerAlbumAppClips(stage::ClipRegistry& registry);
// The players, the player panel and the panels beside them (part of registerAlbumAppClips).
void registerAlbumPlayerClips(stage::ClipRegistry& registry);

// The album app as an app body, to be mounted inside the artist app's album list: its own layouts and
// classes, AlbumAppRoot at its root, and its own identity::SharedValues, new at every mount.
std::shared_ptr<const stage::AppBody> albumAppBody();

} // namespace app
