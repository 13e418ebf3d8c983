// Run by the build over the layouts compiled into the app: any layout error, or any disagreement between a
// layout and its clip class, fails the build with one line a problem.

#include "app/ArtistApp.h"
#include "platform/stage/LayoutCheck.h"

#include <cstdio>

int main() {
    stage::ClipRegistry registry;
    app::registerArtistAppClips(registry);
    const auto problems = stage::checkLayouts(app::builtInLayouts(), registry);
    for (const auto& problem : problems) {
        std::fprintf(stderr, "layout error: %s\n", problem.c_str());
    }
    return problems.empty() ? 0 : 1;
}
