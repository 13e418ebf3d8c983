// The album list's figures. One frame of a KineticList of 1,000 rows (a small cover and an HTML text each)
// while the fan drags it and while it is thrown: the logic and the painting of the whole stage with the Qt
// renderer into an offscreen picture. And the album app's arrival: from the music_swf.php reply, through
// loading the installed album module (the real library beside artist-app) and mounting it, to its waiting
// frame painted. Run with QT_QPA_PLATFORM=offscreen.
#include "app/ArtistApp.h"
#include "music/AlbumChoiceList.h"
#include "platform/fake/FakePlatform.h"
#include "platform/stage/KineticList.h"
#include "platform/stage/Stage.h"
#include "qt/QtModuleLoader.h"
#include "qt/StageRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

// The row layout below uses the style album_row defined here, so a rename has to be made in both
// strings.
const char* kLayouts = R"(
style album_row size=20 colour=#ffffff family=Verdana
clip Screen frames=1
rect - at=0,0 size=480,800 fill=#101018
)";

const char* kRowLayout = R"(
clip AlbumRow frames=1
picture cover at=0,0 size=80,80
html date at=90,10 size=260,60 style=album_row
)";

// A screen with the album list's window and rows, holding 1,000 albums.
class Screen : public stage::Clip {
public:
    // The constructor only registers the action. The rows wait for frame 1 because they are
    // created through stage(), and list.setUp() comes before the first addRow().
    Screen() {
        onFrame(1, [this] {
            list.setUp();
            for (int k = 0; k < 1000; ++k) {
                auto row = stage()->createClip("AlbumRow");
                list.addRow(row);
                // The album number makes each row's text different. The years repeat every 35
                // rows: k = 34 gives 2024 and k = 35 gives 1990 again.
                row->text("date")->setHtml("<b>Album " + std::to_string(k + 1) + "</b> released in " +
                                           std::to_string(1990 + k % 35));
            }
        });
    }
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }
    stage::KineticList list{*this, {{0, 80, 480, 640}, 47.05, 18.1, 100}};
};

// Members are destroyed in reverse order, so the stage goes before the registry, layouts and
// platform it was built with. Keep it declared after them. The screen pointer owns nothing and is
// good only while the stage keeps that root.
struct Scene {
    Scene() {
        layouts.add(kLayouts, "Screen.layout");
        layouts.add(kRowLayout, "AlbumRow.layout");
        registry.add<Screen>("Screen");
        stage = std::make_unique<stage::Stage>(fake.platform(), layouts, registry);
        // The cast is unchecked. It relies on the registration above, which ties the name Screen
        // to this class.
        screen = static_cast<Screen*>(stage->setRoot("Screen"));
    }
    // The painter is ended before the pixels are read, and constBits() reads them without making a
    // detached copy. The image is not cleared here between frames; the screen's own full-size rect
    // covers the previous picture.
    void paint() {
        QPainter painter(&image);
        renderer.paint(painter, *stage, {});
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    fake::FakePlatform fake;
    stage::LayoutLibrary layouts;
    stage::ClipRegistry registry;
    std::unique_ptr<stage::Stage> stage;
    Screen* screen = nullptr;
    qtplatform::StageRenderer renderer;
    // Matches the Screen layout's 480 by 800. Qt's raster painter works well in premultiplied
    // ARGB.
    QImage image{480, 800, QImage::Format_ARGB32_Premultiplied};
};

void kineticListDragFrame(benchmark::State& state) {
    Scene scene;
    double y = 700;
    scene.stage->pointerDown({200, y});
    for (auto _ : state) {
        y -= 9;
        // From 700 the pointer takes 66 steps of 9 to reach 106. The next step gives 97, so the
        // finger lifts at 97 + 9 = 106, the last point it really touched, and a new drag starts at
        // 700.
        if (y < 100) {
            scene.stage->pointerUp({200, y + 9});
            y = 700;
            scene.stage->pointerDown({200, y});
        }
        // Time moves before the pointer does, so successive moves carry different times. At 16 ms
        // a step, a 24 fps frame falls due in only some iterations, about two in five.
        scene.fake.clock.advance(16);
        scene.stage->pointerMove({200, y});
        scene.paint();
    }
    // Reads 1000 once the frame 1 action has filled the list, which shows that the figure was
    // taken with all the rows.
    state.counters["rows"] = scene.screen->list.rowCount();
}
BENCHMARK(kineticListDragFrame)->Unit(benchmark::kMicrosecond);

void kineticListThrownFrame(benchmark::State& state) {
    Scene scene;
    bool up = true;
    for (auto _ : state) {
        // Checked before the clock advances, so a finished throw is replaced within the same
        // iteration. Alternating the sign sends the list back the other way instead of throwing it
        // repeatedly towards one end.
        if (!scene.screen->list.isThrowing()) {
            scene.screen->list.throwWith(up ? -4000 : 4000);
            up = !up;
        }
        scene.fake.clock.advance(42); // one frame of the frame clock
        scene.paint();
    }
}
BENCHMARK(kineticListThrownFrame)->Unit(benchmark::kMicrosecond);

// Once per process: a module's library is loaded once per run.
void albumAppFromTheReplyToItsWaitingFrame(benchmark::State& state) {
    fake::FakePlatform fake;
    qtplatform::QtModuleLoader loader(fake.log, ARTIST_APP_DIR);
    const platform::Platform& f = fake.platform();
    // The arguments are positional, so they must keep Platform's order. Everything comes from the
    // fake platform except the last, the loader that opens real module libraries.
    platform::Platform withModules{
        f.clock, f.http,      f.pictures, f.protectedStore, f.plainStore, f.position, f.browser, f.analytics,
        f.log,   f.lifecycle, f.push,     f.richWebViews,   f.video,      f.sound,    f.sounds,  loader};
    app::ArtistApp artist(withModules, {"http://apps.test", "http://company.test", "http://network.test",
                                        "http://ads.test", "http://radio.test"});
    // The saved login is stored before launch(), and the reply below then stands in for the server
    // accepting it.
    fake.protectedStore.write("googleID", "fan@example.com*pw*demo01");
    artist.launch();
    fake.http.respondTo("/art_login_back.php", "return_msg=all_good&memid=5");
    auto* hub = dynamic_cast<stage::Clip*>(artist.stage().findByPath("AppRoot/HubScreen"));
    qtplatform::StageRenderer renderer;
    QImage image(480, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        if (!hub) {
            // SkipWithError only marks the run as failed; the break is what leaves the loop before
            // the null hub is used.
            state.SkipWithError("the hub did not show");
            break;
        }
        // From here to the album frame is preparation and stays outside the measured time. The
        // list is looked up only after the hub has moved to its list frame.
        hub->gotoAndStop("list");
        auto* list =
            dynamic_cast<music::AlbumChoiceList*>(artist.stage().findByPath("AppRoot/HubScreen/album_list"));
        fake.http.respondTo("/music_list_parse.php",
                            "<songs><Song><artOtherID>a1</artOtherID><appNamFan>One</appNamFan>"
                            "<dateFan>One</dateFan></Song></songs>");
        list->gotoAndStop("album");
        // Timing starts just before the reply is delivered and stops once the painter has ended,
        // so it spans loading, mounting and painting.
        const auto started = std::chrono::steady_clock::now();
        fake.http.respondTo("/music_swf.php", "ads_flash=ready");
        QPainter painter(&image);
        renderer.paint(painter, artist.stage(), {});
        painter.end();
        const auto took = std::chrono::steady_clock::now() - started;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        // Checked after the time is taken, so the check costs nothing in the figure. Any other
        // label means that something else was painted, and the run is reported as an error.
        if (!list->albumApp() || list->albumApp()->currentLabel() != "waiting") {
            state.SkipWithError("the album app did not show its waiting frame");
        }
    }
}
// A second iteration would find the library already loaded, hence exactly one. Manual time makes
// the report use SetIterationTime() instead of the whole loop body with its preparation.
BENCHMARK(albumAppFromTheReplyToItsWaitingFrame)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

// Written out instead of BENCHMARK_MAIN because fonts and text painting need a living
// QGuiApplication. It is created first, so Qt removes its own options from argv before the
// benchmark library parses the rest.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
