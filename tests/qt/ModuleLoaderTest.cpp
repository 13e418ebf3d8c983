// The module loader on QPluginLoader, against real libraries in a module folder.
#include "StageFixtureQt.h"

#include "identity/SharedValues.h"
#include "qt/QtModuleLoader.h"
#include "qt/QtRichWebViews.h"
#include "qt/StageRenderer.h"

#include <QFile>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <functional>
#include <link.h>

namespace {

// How many libraries of that file name the process has loaded.
int loadedCopies(const std::string& fileName) {
    // A lambda passed as a C callback cannot capture, so the wanted name and the running count
    // travel together in this struct through the void pointer.
    struct Search {
        std::string name;
        int found = 0;
    } search{fileName};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            // The main program is reported with an empty name, and paths may differ, so just the
            // last path component is compared: "/a/b/test-module.so" counts for "test-module.so".
            if (info->dlpi_name && std::filesystem::path(info->dlpi_name).filename() == s->name) {
                ++s->found;
            }
            // Zero tells the walk to go on. Any other value would end it at that object, and a
            // second copy would then go uncounted.
            return 0;
        },
        &search);
    return search.found;
}

class ModuleLoaderTest : public QtStageFixture {
protected:
    // Looks for the text as a substring of any line logged so far in the test. Lines are not
    // cleared between steps, so an expected text should be specific enough to belong to the step
    // being checked.
    bool logged(const std::string& part) const {
        for (const auto& line : platform.log.lines()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(ModuleLoaderTest, anInstalledModuleIsLoadedOnceAndItsBodyMountsOnARunningStage) {
    addLayout("clip Host\ntext shown at=0,0 size=10,10\n");
    stage::Clip* host = start("Host");
    ASSERT_TRUE(host);
    // The host gets a value of its own under the same key the module uses. If the lookup on the
    // mounted clip reached the host's services instead, it would return "host-artist" and the
    // checks below would tell the two apart.
    auto hostValues = std::make_shared<identity::SharedValues>();
    hostValues->set(identity::keys::GlobalUsername3, "host-artist");
    host->provide(hostValues);

    qtplatform::QtModuleLoader loader(platform.log, ARTIST_TEST_MODULE_DIR);
    auto body = loader.load("test-module");
    // On failure the last log line is printed, since that is where the loader puts its reason. The
    // empty check comes first because back() on an empty vector is undefined.
    ASSERT_TRUE(body) << (platform.log.lines().empty() ? "" : platform.log.lines().back());
    EXPECT_EQ(body->rootClass(), "TestModuleRoot");
    EXPECT_TRUE(logged("module test-module loaded: the test module, root TestModuleRoot"));

    stage::Clip* mounted = host->mount(body, 0, 40);
    ASSERT_TRUE(mounted);
    EXPECT_EQ(mounted->className(), "TestModuleRoot");
    // The module's own services, found by typeid across the library's boundary.
    auto* values = mounted->provided<identity::SharedValues>();
    // The pointers must differ and both values must survive: mounting neither replaced the host's
    // values nor wrote the module's name into them.
    ASSERT_TRUE(values);
    EXPECT_NE(values, hostValues.get());
    EXPECT_EQ(values->get(identity::keys::GlobalUsername3), "module-artist");
    EXPECT_EQ(hostValues->get(identity::keys::GlobalUsername3), "host-artist");
    // The cast succeeds across the library boundary just when both sides agree on the type's
    // run-time information, which a second copy of the stage code could break.
    auto* shown = dynamic_cast<stage::TextField*>(stageUnderTest->findByPath("Host/TestModuleRoot/shown"));
    ASSERT_TRUE(shown) << "the module's controls are the stage's types";
    EXPECT_EQ(shown->text(), "module-artist");
    EXPECT_TRUE(mounted->layouts().hasStyle("modulestyle"));
    qtplatform::StageRenderer renderer;
    EXPECT_FALSE(renderer.renderImage(*stageUnderTest, 1.0, {}).isNull()) << "drawn in the module's styles";

    // Leaving and loading again: the same body, the library loaded once.
    host->removeChild(mounted);
    // The variable body still holds the first load's result here, so the comparison below is
    // between live objects and cannot pass because a freed address was reused.
    auto again = loader.load("test-module");
    EXPECT_EQ(again, body);
    ASSERT_TRUE(host->mount(again, 0, 40));
    // The body has now been mounted twice, with a removal between, yet it is listed once: the list
    // goes by body and not by mount.
    EXPECT_EQ(stageUnderTest->mountedBodies().size(), 1u);
    EXPECT_EQ(loadedCopies("test-module.so"), 1);
    EXPECT_EQ(loadedCopies("libartist-core.so"), 1) << "the module shares the app's core";
}

TEST_F(ModuleLoaderTest, whatIsNotAnInstalledAppModuleIsRefusedWithALogLine) {
    qtplatform::QtModuleLoader loader(platform.log, ARTIST_TEST_MODULE_DIR);
    struct Case {
        std::string address;
        std::string logLine;
    };
    // The expected texts stop early where the rest of the reason may vary. In the last case the
    // empty address leaves two spaces between "module" and "not", as "module " + "" + " not
    // loaded".
    const Case cases[] = {
        {"missing-module", "module missing-module not loaded (it is not installed"},
        {"not-a-module", "module not-a-module not loaded (it is not an app module"},
        {"other-plugin", "module other-plugin not loaded (it is not an app module (its plugin is a "
                         "app.artist.SomethingElse/1))"},
        {"../installed/test-module", "module ../installed/test-module not loaded (the address does not name"},
        {"http://example.com/x", "not loaded (the address does not name an installed module)"},
        {"", "module  not loaded (the address does not name"},
    };
    // One loader serves the whole table, so a refusal must also leave it able to answer the next
    // address.
    for (const Case& c : cases) {
        EXPECT_EQ(loader.load(c.address), nullptr) << c.address;
        EXPECT_TRUE(logged(c.logLine)) << c.address << ": no line \"" << c.logLine << "\"";
    }
}

TEST_F(ModuleLoaderTest, aDamagedLibraryOrALinkOutOfTheFolderIsRefused) {
    qttest::TempDir folder;
    {
        // The inner block closes the stream, which flushes the bytes to disk before the loader
        // opens the file.
        std::ofstream damaged(folder.file("damaged.so"), std::ios::binary);
        // The literal is split because a hex escape takes as many hex digits as follow: in
        // "\x7fELF" the E and F are such digits, and E would be drawn into the escape.
        damaged << "\x7f"
                   "ELF but nothing more";
    }
    // The link's target is the very library that loads in the first test, so its contents cannot
    // be the cause of the refusal; where the link leads is.
    std::filesystem::create_symlink(std::string(ARTIST_TEST_MODULE_DIR) + "/test-module.so",
                                    folder.file("linked.so"));
    qtplatform::QtModuleLoader loader(platform.log, QString::fromStdString(folder.path()));
    EXPECT_EQ(loader.load("damaged"), nullptr);
    EXPECT_TRUE(logged("module damaged not loaded (it is not an app module"));
    EXPECT_EQ(loader.load("linked"), nullptr);
    EXPECT_TRUE(logged("module linked not loaded (its library lies outside the module folder)"));
}

// The web engine module passes the same checks before any of its code runs; a refused one leaves pages to
// the system browser. The foreign plugin aborts the process if its root object is ever made.
TEST_F(ModuleLoaderTest, theWebEngineModuleIsRefusedUnlessItIsOneInItsOwnFolder) {
    // The lambdas below hold this string by reference, so it has to outlive the loop that calls
    // them. Being a std::string, it also allows the file names to be appended with +.
    const std::string modules = ARTIST_TEST_MODULE_DIR;
    struct Case {
        const char* what;
        // Puts the case's file at the given path, or leaves the path empty for the missing one. It
        // runs before the views object is made, so the file is in place whenever that object
        // looks.
        std::function<void(const std::filesystem::path&)> place;
        std::string logLine;
    };
    const std::vector<Case> cases = {
        {"missing", [](const std::filesystem::path&) {}, "not loaded (it is not installed in"},
        {"a link out of the folder",
         [&](const std::filesystem::path& file) {
             std::filesystem::create_symlink(modules + "/other-plugin.so", file);
         },
         "not loaded (its library lies outside the app's folder)"},
        {"a plugin of another kind",
         [&](const std::filesystem::path& file) {
             std::filesystem::copy_file(modules + "/other-plugin.so", file);
         },
         "not loaded (it is not a web engine module (its plugin is a app.artist.SomethingElse/1))"},
        {"no plugin at all",
         [&](const std::filesystem::path& file) {
             std::filesystem::copy_file(modules + "/not-a-module.so", file);
         },
         "not loaded (it is not a web engine module ("},
        {"an app module",
         [&](const std::filesystem::path& file) {
             std::filesystem::copy_file(modules + "/test-module.so", file);
         },
         "not loaded (it is not a web engine module (its plugin is a app.artist.AppModule"},
    };
    // Declared outside the loop so that it outlives the views objects, which are given its
    // address.
    QWidget window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder per case keeps the missing case truly missing and gives the others a free
        // path: create_symlink and copy_file both fail when the target already exists.
        qttest::TempDir folder;
        const std::filesystem::path file = folder.file("artist-richweb.so");
        c.place(file);
        qtplatform::QtRichWebViews views(platform.log, platform.browser, file.string());
        views.setWindow(&window);
        // Refusal is no failure for the caller: create() still reports true, while current() stays
        // null because no embedded view exists.
        EXPECT_TRUE(views.create()) << "a view of the system browser";
        EXPECT_EQ(views.current(), nullptr);
        // The log is shared by the cases, but the file's full path is part of the text and the
        // folder changes each time, so an earlier case's line cannot satisfy this check.
        EXPECT_TRUE(logged("web engine module " + file.string() + " " + c.logLine)) << c.logLine;
        EXPECT_TRUE(logged("pages open in the system browser"));
    }
}

TEST_F(ModuleLoaderTest, theAlbumModuleIsInstalledBesideTheApp) {
    // This loader looks in the app's own folder and not in the test modules' folder, so the test
    // fails if the build did not put the album module there.
    qtplatform::QtModuleLoader loader(platform.log, ARTIST_APP_DIR);
    auto body = loader.load(ALBUM_MODULE_ADDRESS);
    ASSERT_TRUE(body) << (platform.log.lines().empty() ? "" : platform.log.lines().back());
    EXPECT_EQ(body->rootClass(), "AlbumAppRoot");
    EXPECT_TRUE(body->layouts().hasStyle("body"));

    // Mounted as the album list mounts it: its waiting frame shows at once, with its own shared values.
    addLayout("clip Host\ntext shown at=0,0 size=10,10\n");
    stage::Clip* host = start("Host");
    ASSERT_TRUE(host);
    // Left empty, since comparing the pointers below is enough to show that the album brings its
    // own object.
    auto hostValues = std::make_shared<identity::SharedValues>();
    host->provide(hostValues);
    stage::Clip* album = host->mount(body, 0, 0);
    ASSERT_TRUE(album);
    EXPECT_EQ(album->className(), "AlbumAppRoot");
    // Checked straight after mounting, with no event loop run in between, so the frame cannot
    // depend on a later tick or reply.
    EXPECT_EQ(album->currentLabel(), "waiting");
    auto* values = album->provided<identity::SharedValues>();
    ASSERT_TRUE(values);
    EXPECT_NE(values, hostValues.get());
    auto* dots = dynamic_cast<stage::Clip*>(stageUnderTest->findByPath("Host/AlbumAppRoot/WaitingDots"));
    ASSERT_TRUE(dots) << "the waiting frame's indicator comes from the module's layouts";
    EXPECT_TRUE(dots->isPlaying());
    qtplatform::StageRenderer renderer;
    EXPECT_FALSE(renderer.renderImage(*stageUnderTest, 1.0, {}).isNull());
    EXPECT_EQ(loader.load(ALBUM_MODULE_ADDRESS), body) << "loaded once per run";
}

} // namespace
