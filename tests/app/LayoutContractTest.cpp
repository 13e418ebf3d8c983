#include "app/ArtistApp.h"
#include "platform/stage/LayoutCheck.h"

#include <gtest/gtest.h>

namespace {

// Every shipped layout parses, and every clip class finds in its layout each control it asks for.
TEST(LayoutContractTest, shippedLayoutsMatchTheirClipClasses) {
    stage::ClipRegistry registry;
    app::registerArtistAppClips(registry);
    const auto layouts = app::builtInLayouts();
    const auto problems = stage::checkLayouts(layouts, registry);
    for (const auto& problem : problems) {
        ADD_FAILURE() << problem;
    }
    EXPECT_TRUE(layouts.hasStyle("body"));
}

} // namespace
