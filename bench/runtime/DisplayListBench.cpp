// Frame costs of the display list: ticking and drawing with the software
// renderer at 640 x 1136, and start-up to the first drawn frame.
#include <benchmark/benchmark.h>

#include <chrono>

#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/backend/headless/HeadlessBackend.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Symbols.h"
#include "runtime/display/TextField.h"
#include "runtime/library/Library.h"
#include "runtime/render/SoftwareRenderer.h"

using namespace rt;

namespace {

// A 4-frame walking clip, like the heroes on the floors.
void addWalker(Library& lib) {
    // Must be registered before a MovieClip is built by the name given here, which is why
    // buildScene calls this first.
    ClipDef def;
    for (int f = 0; f < 4; ++f) {
        FrameDef fd;
        Placement p;
        p.id = 1;
        p.kind = Placement::Kind::Rect;
        p.w = 24;
        p.h = 32;
        // Each frame shifts the rectangle one pixel and raises the green byte by one, from
        // 0xFF20A040 to 0xFF20A340 in the fourth, so no two frames are alike.
        p.x = f;
        p.argb = 0xFF20A040 + static_cast<uint32_t>(f) * 0x100;
        fd.placements.push_back(p);
        def.frames.push_back(fd);
    }
    lib.addClip("BenchWalker", def);
}

// `objects` display objects: a background, 20 texts, sprites and playing
// clips in rows of containers, as a busy game screen has.
void buildScene(Runtime& runtime, int objects, int texts) {
    addWalker(runtime.library());
    Stage& stage = runtime.application().stage();
    stage.setScreen(640, 1136);
    auto root = std::make_shared<Sprite>();
    stage.addChild(root);
    auto bg = std::make_shared<Bitmap>(BitmapData::solid(640, 960, 0xFF406080));
    root->addChild(bg);
    auto sprite = BitmapData::solid(32, 32, 0xFFE0C040);
    // Starts at one for the background; the root container is not counted. The texts are made
    // whatever `objects` says, so rows appear only if some of the count is left.
    int made = 1;
    for (int t = 0; t < texts; ++t, ++made) {
        TextStyle st;
        st.size = 22;
        st.width = 200;
        st.height = 32;
        auto tf = std::make_shared<TextField>("あやしい洞窟:" + std::to_string(1234 + t) + "個", st,
                                              runtime.symbols().text());
        // Three columns, 210 apart. With 20 texts the last sits at x 210, y 280, just above the
        // first row at 300.
        tf->x = (t % 3) * 210;
        tf->y = 40 + (t / 3) * 40;
        root->addChild(tf);
    }
    std::shared_ptr<Sprite> row;
    // The count ends the loop, not `i`. A full row adds 26: itself, five clips at two each and 15
    // bitmaps. A clip can overshoot by one: 1000 objects with 20 texts end at 1001.
    for (int i = 0; made < objects; ++i) {
        // True at i = 0 too, so `row` is set before anything is added to it.
        if (i % 20 == 0) {
            row = std::make_shared<Sprite>();
            // The remainder applies to the product, before 300 is added: row 26 lands at 924, row
            // 27 wraps to 308. Long scenes overlap rows instead of running off the screen.
            row->y = 300 + (i / 20) * 24 % 640;
            root->addChild(row);
            ++made;
        }
        if (i % 4 == 0) {
            auto mc = std::make_shared<MovieClip>(runtime.symbols(), "BenchWalker");
            mc->x = (i % 20) * 31;
            row->addChild(mc);
            made += 2;  // the clip and its child
        } else {
            // One shared picture backs all these bitmaps.
            auto b = std::make_shared<Bitmap>(sprite);
            b->x = (i % 20) * 31;
            b->scaleX = (i % 7 == 0) ? -1 : 1;
            row->addChild(b);
            ++made;
        }
    }
}

void BM_FrameUpdateAndDraw(benchmark::State& state) {
    Runtime runtime;
    HeadlessBackend::install(runtime);
    buildScene(runtime, 1000, 20);
    SoftwareRenderer r(640, 1136);
    RenderList list;
    for (auto _ : state) {
        runtime.application().runFrame();
        runtime.application().stage().renderTo(list);
        r.draw(list);
        benchmark::DoNotOptimize(r.pixels());
    }
    state.counters["quads"] = static_cast<double>(list.quads.size());
}
BENCHMARK(BM_FrameUpdateAndDraw)->Unit(benchmark::kMillisecond);

// Same scene as BM_FrameUpdateAndDraw, so the gap between the two is the cost of flattening and
// drawing. Mind the differing time units.
void BM_FrameUpdateNothingDrawn(benchmark::State& state) {
    Runtime runtime;
    HeadlessBackend::install(runtime);
    buildScene(runtime, 1000, 20);
    for (auto _ : state) runtime.application().runFrame();
}
BENCHMARK(BM_FrameUpdateNothingDrawn)->Unit(benchmark::kMicrosecond);

void BM_HeadlessTicks500(benchmark::State& state) {
    Runtime runtime;
    HeadlessBackend::install(runtime);
    buildScene(runtime, 500, 0);
    for (auto _ : state) runtime.application().runFrame();
    // A rate counter is divided by the measured time, giving frames per second.
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessTicks500)->Unit(benchmark::kMicrosecond);

// Library load, fonts, a root with the library's first layouts and a first
// frame drawn: what a player waits for before the first picture.
void BM_StartupToFirstFrame(benchmark::State& state) {
    // Everything is built inside the timed loop, so each pass starts anew and its teardown is
    // timed as well.
    for (auto _ : state) {
        Runtime runtime;
        Library lib;
        lib.load(Library::defaultDir());
        HeadlessBackend::install(runtime);
        buildScene(runtime, 300, 20);
        runtime.application().runFrame();
        RenderList list;
        runtime.application().stage().renderTo(list);
        SoftwareRenderer r(640, 1136);
        r.draw(list);
        benchmark::DoNotOptimize(r.pixels());
    }
}
// The pass count is fixed at five instead of being chosen by the benchmark library.
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
