#include "app/AlbumApp.h"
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

// The album module's body is checked the same way, against its own layouts only.
TEST(LayoutContractTest, albumModuleLayoutsMatchItsClipClasses) {
    const auto body = app::albumAppBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->rootClass(), "AlbumAppRoot");
    for (const auto& error : body->layouts().errors()) {
        ADD_FAILURE() << error;
    }
    for (const auto& problem : stage::checkLayouts(body->layouts(), body->clips())) {
        ADD_FAILURE() << problem;
    }
    EXPECT_TRUE(body->layouts().hasStyle("body")) << "the shared styles come with the module";
}

} // namespace
