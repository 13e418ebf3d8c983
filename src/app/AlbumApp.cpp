#include "app/AlbumApp.h"

#include "app/BuildSettings.h"
#include "app/EmbeddedLayouts.h"
#include "identity/SharedValues.h"
#include "platform/stage/Clip.h"

namespace app {

stage::LayoutLibrary albumLayoutLibrary() {
    stage::LayoutLibrary library;
    const auto settings = buildSettings();
    for (const auto& layout : albumLayouts()) {
        library.add(layout.text, layout.fileName, settings);
    }
    return library;
}

std::shared_ptr<const stage::AppBody> albumAppBody() {
    stage::ClipRegistry clips;
    registerAlbumAppClips(clips);
    return std::make_shared<stage::AppBody>(
        "album app", albumLayoutLibrary(), std::move(clips), kAlbumAppRootClass,
        [](stage::Clip& root) { root.provide(std::make_shared<identity::SharedValues>()); });
}

} // namespace app
