#include "app/AlbumApp.h"
#include "app/ArtistApp.h"
#include "app/BuildSettings.h"
#include "app/EmbeddedLayouts.h"
#include "platform/fake/FakePlatform.h"
#include "platform/stage/LayoutCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The shipped layouts with one file's text changed, each clip's parsed on first use as the app's are.
stage::LayoutLibrary shippedLayoutsWith(const std::string& fileName, const std::string& from,
                                        const std::string& to, std::vector<std::string>& texts) {
    stage::LayoutLibrary layouts;
    texts.reserve(app::embeddedLayouts().size());
    for (const auto& file : app::embeddedLayouts()) {
        std::string text = file.text;
        if (fileName == file.fileName) {
            const auto at = text.find(from);
            EXPECT_NE(at, std::string::npos) << fileName << " has no " << from;
            text.replace(at, from.size(), to);
        }
        texts.push_back(std::move(text));
        layouts.addUnparsed(texts.back(), file.fileName, app::buildSettings());
    }
    return layouts;
}

// Only the first screen's layouts are parsed and checked before it shows; a problem in one of them still
// stops the start, and a problem in any other is found before that screen is made, and reported.
TEST(LayoutContractTest, aLayoutProblemIsFoundBeforeItsScreenShows) {
    struct Case {
        const char* file;
        const char* control;
        bool starts;
    };
    for (const Case& c : {Case{"MemberScreen.layout", "button submit_btn frames=3", false},
                          Case{"HubScreen.layout", "button radio_btn frames=1", true}}) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> texts;
        auto layouts = shippedLayoutsWith(c.file, c.control, "text renamed_btn frames=3", texts);
        fake::FakePlatform fake;
        app::ArtistApp artist(
            fake.platform(),
            {"http://a.test", "http://c.test", "http://n.test", "http://ads.test", "http://r.test"}, {},
            std::move(layouts));
        std::vector<std::string> reported;
        int reports = 0;
        artist.setOnLayoutProblems([&](const std::vector<std::string>& problems) {
            reported = problems;
            ++reports;
        });
        ASSERT_EQ(artist.launch(), c.starts);
        if (!c.starts) {
            EXPECT_EQ(artist.stage().root(), nullptr);
            EXPECT_TRUE(fake.log.contains("'submit_btn'")) << fake.log.all();
            continue;
        }
        EXPECT_TRUE(artist.layouts().isParsed("MemberScreen"));
        EXPECT_FALSE(artist.layouts().isParsed("HubScreen")) << "parsed before the first screen needed it";
        EXPECT_FALSE(artist.layouts().isParsed("RadioPlayer"));
        EXPECT_EQ(artist.stage().createClip("HubScreen"), nullptr) << "made though its layout is broken";
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_NE(reported[0].find("clip HubScreen frame 1: layout lacks the control 'radio_btn'"),
                  std::string::npos)
            << reported[0];
        EXPECT_EQ(artist.checkRemainingLayouts(), reported);
        EXPECT_EQ(reports, 1) << "checked and reported once";
    }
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
