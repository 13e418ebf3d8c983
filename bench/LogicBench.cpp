// Request encoding, reply decoding and a stage frame step with 500 controls, on the fake platform.
#include "net/ReplyVariables.h"
#include "net/ServiceRequest.h"
#include "platform/fake/FakePlatform.h"
#include "platform/stage/Stage.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The request is built afresh in each iteration, so the figure covers its construction, nine
// fields and the body. The values mix plain text with characters that form encoding treats
// specially: plus, at sign, ampersand, spaces and the two-byte ë.
void encodeSignUpRequest(benchmark::State& state) {
    for (auto _ : state) {
        net::ServiceRequest request(net::Host::Network, "/mem_subscription.php");
        request.field("email", "fan+tag@example.com")
            .field("uname", "Nova Lark Fan")
            .field("pass", "p*ss word & more")
            .field("state_t", "CA")
            .field("mem_id", "demo01")
            .field("age", "18-24")
            .field("gender", "F")
            .field("artistname", "Zoë & The Moons")
            .field("app_type", "Artist");
        benchmark::DoNotOptimize(request.body());
    }
}
BENCHMARK(encodeSignUpRequest);

void decodeStreamInfoReply(benchmark::State& state) {
    // Built once outside the loop, so only decoding is timed. The escaped ampersand (%26) in the
    // title belongs to the value, while the bare ones separate the pairs.
    const std::string body = "msg=ready&thefy=go&all=7&flyer=members%2Fdemo01%2Fflyers%2Fspring+tour.jpg"
                             "&title=Live+at+the+Harbour+%26+Friends&date=2026-12-31&time=21%3A00"
                             "&desc=A+long+night+of+songs+from+Paper+Moons%2C+with+guests&ads_flash=ready";
    for (auto _ : state) {
        benchmark::DoNotOptimize(net::ReplyVariables::decode(body));
    }
}
BENCHMARK(decodeStreamInfoReply);

// A clip of 500 controls playing through two frames: each step re-syncs children and runs set-ups.
void stageFrameStepWith500Controls(benchmark::State& state) {
    std::string layout = "clip Busy frames=2 autoplay\n";
    for (int i = 0; i < 500; ++i) {
        // The kinds take turns by index, which gives 167 texts, 167 buttons and 166 rects.
        const char* kind = i % 3 == 0 ? "text" : (i % 3 == 1 ? "button" : "rect");
        // Forty controls to a row, 12 apart, with rows 30 apart: control 499 is in column 19 of
        // row 12, so it sits at 228,360.
        layout += std::string(kind) + " c" + std::to_string(i) + " at=" + std::to_string(i % 40 * 12) + "," +
                  std::to_string(i / 40 * 30) + " size=10,20 text=\"x\"\n";
    }
    layout += "text flicker frames=2 at=0,0 size=10,10\n";
    stage::LayoutLibrary layouts;
    layouts.add(layout, "Busy.layout");
    stage::ClipRegistry registry;
    fake::FakePlatform fake;
    // Declared after the platform, layouts and registry it is built from, so it is destroyed
    // before them.
    stage::Stage stage(fake.platform(), layouts, registry);
    stage.setRoot("Busy");
    for (auto _ : state) {
        // One frame of the 24 fps clock, whose frames fall due every 41 or 42 ms.
        fake.clock.advance(42);
    }
    // One item is one clock step, so the items per second read as frame steps per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(stageFrameStepWith500Controls);

} // namespace

BENCHMARK_MAIN();
