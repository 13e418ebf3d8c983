// One frame of a row list of 10,000 rows while the fan drags it: the pointer move, the frame tick, and the
// painting of the whole stage with the Qt renderer into an offscreen picture. Run with
// QT_QPA_PLATFORM=offscreen.
#include "platform/fake/FakePlatform.h"
#include "platform/stage/RowList.h"
#include "platform/stage/Stage.h"
#include "qt/StageRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <string>

namespace {

const char* kLayouts = R"(
style title size=18 colour=#ffffff bold
style small size=13 colour=#c8c8d0
clip Screen frames=1
rect - at=0,0 size=480,800 fill=#101018
text heading at=20,20 size=440,40 style=title text="All songs"
list tracks at=0,80 size=468,720 row=TrackRow row-height=72
scrollbar bar at=468,80 size=12,720 target=tracks
)";

const char* kRow = R"(
clip TrackRow frames=1
rect - at=8,4 size=452,64 fill=#24242e radius=8
rect cover at=16,12 size=48,48 fill=#4a4a5a radius=4
text title at=76,12 size=300,24 style=title
text detail at=76,38 size=300,20 style=small
button like at=392,20 size=56,32 fill=#3a3a48 radius=6 text="Like"
)";

// Scale 0 measures the logic alone: no painting.
void dragFrameOfTenThousandRows(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    stage::LayoutLibrary layouts;
    layouts.add(kLayouts, "Screen.layout");
    layouts.add(kRow, "TrackRow.layout");
    stage::ClipRegistry registry;
    fake::FakePlatform fake;
    stage::Stage stage(fake.platform(), layouts, registry);
    stage::Clip* root = stage.setRoot("Screen");
    auto* list = root->find<stage::RowList>("tracks");
    list->setRows(10'000, [](stage::Clip& row, int index) {
        row.setText("title", "Song number " + std::to_string(index + 1));
        row.setText("detail",
                    "Paper Moons - " + std::to_string(3 + index % 3) + ":" + std::to_string(10 + index % 50));
    });
    qtplatform::StageRenderer renderer;
    QImage image(static_cast<int>(480 * scale), static_cast<int>(800 * scale),
                 QImage::Format_ARGB32_Premultiplied);
    qtplatform::StageRenderer::Options options;

    double y = 700;
    double step = -7;
    stage.pointerDown({200, y});
    for (auto _ : state) {
        y += step;
        if (y < 100 || y > 780) {
            // Lift the finger and take hold again, so that the drag goes on across the whole list; from its
            // end, back to the start.
            stage.pointerUp({200, y - step});
            if (list->scrollOffset() > list->maxScrollOffset() - 1000) {
                list->scrollTo(0);
            }
            y = 700;
            stage.pointerDown({200, y});
        }
        fake.clock.advance(42);
        stage.pointerMove({200, y});
        if (scale == 0) {
            continue;
        }
        QPainter painter(&image);
        painter.scale(scale, scale);
        renderer.paint(painter, stage, options);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["row_clips"] = static_cast<double>(list->rowClipCount());
    state.counters["offset"] = list->scrollOffset();
}
BENCHMARK(dragFrameOfTenThousandRows)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
