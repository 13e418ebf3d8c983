// Run by the build over the layouts compiled into the app and into the album module: any layout error, or
// any disagreement between a layout and its clip class, fails the build with one line a problem.

#include "app/AlbumApp.h"
#include "app/ArtistApp.h"
#include "platform/stage/LayoutCheck.h"

#include <cstdio>

int main() {
    stage::ClipRegistry artistClips;
    app::registerArtistAppClips(artistClips);
    auto problems = stage::checkLayouts(app::builtInLayouts(), artistClips);
    stage::ClipRegistry albumClips;
    app::registerAlbumAppClips(albumClips);
    for (auto& problem : stage::checkLayouts(app::albumLayoutLibrary(), albumClips)) {
        problems.push_back("album app: " + problem);
    }
    for (const auto& problem : problems) {
        std::fprintf(stderr, "layout error: %s\n", problem.c_str());
    }
    return problems.empty() ? 0 : 1;
}
