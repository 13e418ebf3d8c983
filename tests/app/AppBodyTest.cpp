// A second app body mounted on the running artist app: its own classes, layouts and shared values.
#include "AppFixture.h"

#include "net/ServiceClient.h"
#include "platform/stage/AppBody.h"

#include <memory>
#include <string>

namespace {

// The body's outermost clip: on its first frame it writes the body's own artist id and moves on.
class ModuleRoot : public stage::Clip {
public:
    // The first frame's action uses the provided values without a null check, so this root needs a
    // body whose set-up function has provided them before the frame runs. The id is written before
    // gotoAndStop because the menu frame brings in NameTicker, which reads the id once, on its own
    // first frame; in the other order it would find no id yet.
    ModuleRoot() {
        onFrame(1, [this] {
            provided<identity::SharedValues>()->set(identity::keys::GlobalUsername3, "alb-7");
            gotoAndStop("menu");
        });
    }
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }
};

// Named as a clip class of the artist app, so that a mix-up of the two bodies would show.
class ModuleTicker : public stage::Clip {
public:
    // Both lookups have a fallback text, so a service that is not found shows up as a readable
    // string in the field and not as a crash. The tests tell the cases apart by these strings.
    ModuleTicker() {
        onFrame(1, [this] {
            auto* values = provided<identity::SharedValues>();
            setText("shown", values ? values->get(identity::keys::GlobalUsername3) : "(no shared values)");
            setText("client", provided<net::ServiceClient>() ? "stage client" : "(no client)");
        });
    }
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }
};

// A clip that asks its layout for a text it does not get.
class AskingClip : public stage::Clip {
public:
    // The mount compares this list with the clip's layout. The last test registers the class for a
    // layout with no controls at all, so the text named title is what it is refused for.
    static std::vector<stage::ControlRequirement> requiredControls() {
        return {{"title", stage::ControlKind::Text, {1, 1}}};
    }
};

// NameTicker is placed on frame 2, the one labelled menu, and not on frame 1. It therefore comes
// into being after ModuleRoot has written the id and jumped there.
constexpr const char* kModuleLayouts = R"(clip ModuleRoot frames=2
label 2 menu
clip NameTicker frames=2 at=0,0 class=NameTicker
)";
// The two field names must match those ModuleTicker passes to setText. The layout is kept apart
// from the root's so that a body can also be built from the ticker alone.
constexpr const char* kTickerLayout = R"(clip NameTicker
text shown at=0,0 size=200,20
text client at=0,30 size=200,20
)";

// Builds the body without mounting it. The set-up function at the end runs on the root at each
// mount and makes a new SharedValues there, which is why one body, built once, can be mounted
// again with empty values.
std::shared_ptr<const stage::AppBody> moduleBody() {
    stage::LayoutLibrary layouts;
    layouts.add(kModuleLayouts, "ModuleRoot.layout");
    layouts.add(kTickerLayout, "NameTicker.layout");
    stage::ClipRegistry clips;
    clips.add<ModuleRoot>("ModuleRoot");
    // The registered name, not the C++ class name, is what ties a layout's class=NameTicker to a
    // class. Here it leads to ModuleTicker, and the same name in the artist app's registry leads
    // elsewhere.
    clips.add<ModuleTicker>("NameTicker");
    return std::make_shared<stage::AppBody>(
        "test module", std::move(layouts), std::move(clips), "ModuleRoot",
        [](stage::Clip& root) { root.provide(std::make_shared<identity::SharedValues>()); });
}

class AppBodyTest : public AppFixture {
protected:
    // The host's id is noted before anything is mounted. The tests compare against it later, so a
    // write of "alb-7" that leaked out of the body would be noticed; an empty id would make that
    // comparison weak, hence the assertion.
    void SetUp() override {
        fake.modules.install("test-module", [] { return moduleBody(); });
        launch();
        hostArtistId = shared().get(identity::keys::GlobalUsername3);
        ASSERT_FALSE(hostArtistId.empty()) << "the artist app wrote its identity";
    }
    // Null means either that the module could not be loaded or that the mount was refused; the log
    // tells which. The returned pointer owns nothing and is good until the clip is removed from
    // the root.
    stage::Clip* mountModule(const std::string& address = "test-module") {
        auto body = fake.platform().modules.load(address);
        return body ? root().mount(body, 10, 20, stage::ChildLifetime::Clip) : nullptr;
    }
    std::string hostArtistId;
};

TEST_F(AppBodyTest, aMountedBodyShowsItsRootAndReadsItsOwnSharedValues) {
    stage::Clip* mounted = mountModule();
    ASSERT_NE(mounted, nullptr);
    EXPECT_TRUE(mounted->isOnStage());
    EXPECT_EQ(mounted->className(), "ModuleRoot");
    // No clock is advanced between the mount and this check, so the first frame's action and its
    // jump to the menu have already run when mount returns.
    EXPECT_EQ(mounted->currentLabel(), "menu");
    EXPECT_EQ(mounted->path(), "AppRoot/ModuleRoot");

    EXPECT_EQ(textAt("AppRoot/ModuleRoot/NameTicker/shown"), "alb-7");
    // The body provides no ServiceClient of its own, so this text shows that the lookup reached
    // the one on the host's stage.
    EXPECT_EQ(textAt("AppRoot/ModuleRoot/NameTicker/client"), "stage client") << "stage services are shared";
    EXPECT_EQ(shared().get(identity::keys::GlobalUsername3), hostArtistId)
        << "the host's values are untouched";
    // Compares addresses, because two separate stores could hold equal values.
    EXPECT_NE(mounted->provided<identity::SharedValues>(), &shared());
}

TEST_F(AppBodyTest, classNamesAreKeptApartPerBody) {
    ASSERT_NE(mountModule(), nullptr);
    auto* moduleTicker = clipAt("AppRoot/ModuleRoot/NameTicker");
    ASSERT_NE(moduleTicker, nullptr);
    // ModuleTicker lives in this file's unnamed namespace, so the cast cannot succeed for the
    // artist app's class of the same registered name.
    EXPECT_NE(dynamic_cast<ModuleTicker*>(moduleTicker), nullptr) << "the module's own NameTicker class";
    // Loading the module again gives the same body, so equal addresses mean that the mounted clip
    // works on that body's own library and not on a copy or on the host's.
    EXPECT_EQ(&moduleTicker->layouts(), &fake.platform().modules.load("test-module")->layouts());
    EXPECT_EQ(&root().layouts(), &app->layouts());

    // Spinner is a layout of the artist app only: a body whose layout places it is refused, and nothing
    // of the host's is made for it.
    stage::LayoutLibrary layouts;
    layouts.add("clip Borrower\nclip Spinner at=0,0 class=Spinner\n", "Borrower.layout");
    auto borrower = std::make_shared<stage::AppBody>("borrowing module", std::move(layouts),
                                                     stage::ClipRegistry{}, "Borrower");
    // The registry is empty and the library holds no Spinner, so the mount could succeed just by
    // falling back on the host's classes or layouts. Null shows that it does not.
    EXPECT_EQ(root().mount(borrower, 0, 0), nullptr);
    EXPECT_TRUE(fake.log.contains("Spinner")) << fake.log.all();
    EXPECT_TRUE(fake.log.contains("the borrowing module has layout problems; nothing mounted"));
}

TEST_F(AppBodyTest, aBodyWithoutSharedValuesDoesNotSeeTheHosts) {
    // A body that sets up no services: its clips find none of the host's clips' services either.
    stage::ClipRegistry clips;
    stage::LayoutLibrary layouts;
    layouts.add(kTickerLayout, "NameTicker.layout");
    clips.add<ModuleTicker>("NameTicker");
    // No set-up function is passed, and the ticker is itself the root clip. The host's root does
    // hold shared values, so the fallback text below shows that the search for them stops at the
    // body's root.
    auto tickerOnly =
        std::make_shared<stage::AppBody>("bare module", std::move(layouts), std::move(clips), "NameTicker");
    ASSERT_NE(root().mount(tickerOnly, 0, 0, stage::ChildLifetime::Clip), nullptr);
    EXPECT_EQ(textAt("AppRoot/NameTicker/shown"), "(no shared values)");
}

TEST_F(AppBodyTest, mountingAgainAfterLeavingStartsAfreshWithoutADuplicateBody) {
    stage::Clip* first = mountModule();
    ASSERT_NE(first, nullptr);
    // ModuleRoot never writes this key, so an empty value after the second mount can only come
    // from a fresh store.
    first->provided<identity::SharedValues>()->set(identity::keys::Global_SONG, "First song");
    // A weak pointer watches the root without keeping it alive. Once removeChild has run, first
    // points to nothing and must not be used.
    std::weak_ptr<stage::DisplayObject> firstRoot = first->weak_from_this();
    root().removeChild(first);
    EXPECT_TRUE(firstRoot.expired()) << "a root that was left is gone";

    stage::Clip* second = mountModule();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->provided<identity::SharedValues>()->get(identity::keys::Global_SONG), "")
        << "shared values start empty at every mount";
    EXPECT_EQ(textAt("AppRoot/ModuleRoot/NameTicker/shown"), "alb-7");
    // The module was loaded twice but its builder ran once: the second mount reuses the body and
    // makes new clips from it.
    EXPECT_EQ(fake.modules.timesBuilt("test-module"), 1);
    EXPECT_EQ(stage().mountedBodies().size(), 1u);
}

TEST_F(AppBodyTest, aModuleThatCannotBeLoadedIsLoggedAndMountsNothing) {
    fake.modules.installBroken("broken-module", "it is not an app module");
    // Taken before the first attempt and compared after the failed loads and again at the end, so
    // a half-made clip left under the root by any refusal would change the count.
    const std::size_t children = root().children().size();
    EXPECT_EQ(mountModule("broken-module"), nullptr);
    EXPECT_EQ(mountModule("missing-module"), nullptr);
    // test-module is installed, yet this address is turned down for its form, with a log line
    // different from that for a module that is not installed.
    EXPECT_EQ(mountModule("../test-module"), nullptr);
    EXPECT_TRUE(fake.log.contains("module broken-module not loaded (it is not an app module)"));
    EXPECT_TRUE(fake.log.contains("module missing-module not loaded (it is not installed)"));
    EXPECT_TRUE(fake.log.contains("module address '../test-module' refused"));
    EXPECT_EQ(root().children().size(), children);

    // The body names a root class for which it has neither a layout nor a registered class, so the
    // mount has nothing to start from.
    auto noRoot = std::make_shared<stage::AppBody>("empty module", stage::LayoutLibrary{},
                                                   stage::ClipRegistry{}, "AlbumAppRoot");
    EXPECT_EQ(root().mount(noRoot, 0, 0), nullptr);
    EXPECT_TRUE(fake.log.contains("the empty module has no root clip AlbumAppRoot"));

    // A body whose layout lacks a control its class asks for is refused whole, each problem logged.
    stage::LayoutLibrary layouts;
    layouts.add("clip Asking\n", "Asking.layout");
    stage::ClipRegistry clips;
    clips.add<AskingClip>("Asking");
    auto disagreeing =
        std::make_shared<stage::AppBody>("odd module", std::move(layouts), std::move(clips), "Asking");
    EXPECT_EQ(root().mount(disagreeing, 0, 0), nullptr);
    EXPECT_TRUE(fake.log.contains("the odd module has layout problems; nothing mounted")) << fake.log.all();
    EXPECT_TRUE(fake.log.contains("'title'")) << fake.log.all();
    EXPECT_EQ(root().children().size(), children);
}

} // namespace
