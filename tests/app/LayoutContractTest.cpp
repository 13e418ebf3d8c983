#include "app/AlbumApp.h"
#include "app/ArtistApp.h"
#include "platform/fake/FakePlatform.h"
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

// A layout problem stops the app at its start: nothing is shown, and the debug log names each problem.
TEST(LayoutContractTest, appWithALayoutProblemRefusesToStart) {
    auto layouts = app::builtInLayouts();
    layouts.add("clip Extra frames=1\nbutton go at=0,0 size=nan,20\n", "Extra.layout");
    fake::FakePlatform fake;
    app::ArtistApp artist(
        fake.platform(),
        {"http://a.test", "http://c.test", "http://n.test", "http://ads.test", "http://r.test"}, {},
        std::move(layouts));
    EXPECT_FALSE(artist.launch());
    EXPECT_EQ(artist.stage().root(), nullptr);
    EXPECT_TRUE(fake.log.contains("Extra.layout line 2: clip Extra, button 'go': size needs W,H"))
        << fake.log.all();
    EXPECT_TRUE(fake.http.sent().empty()) << "no screen set itself up";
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
