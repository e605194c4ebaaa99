// One frame of the game as the software renderer sees it: a full-screen
// background, 1,000 small sprites (16..64 px, some mirrored, some faded) and
// 20 text-sized quads, on a 640 x 1136 device. The budget is 2 ms a frame
// in a Release build, at 1:1 (the stage's scale on this device).
// Seen on the project's machines (AMD EPYC, AVX2): BM_Frame/10000 about
// 1.55 ms, BM_Frame/11719 (the 750-wide phone's scale) about 2.4 ms; most of
// a sprite's time goes on rows that change between clear and opaque pixels.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "runtime/render/SoftwareRenderer.h"

namespace {

constexpr int kW = 640, kH = 1136;

// Pixel-art-like sprites: an opaque blob with a dark outline in a clear box.
std::shared_ptr<rt::PixelBuffer> spriteAtlas(std::mt19937& rng) {
    auto atlas = std::make_shared<rt::PixelBuffer>(512, 512);
    uint32_t* p = atlas->mutableData();
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            int cx = x % 64 - 32, cy = y % 64 - 32;
            int d2 = cx * cx + cy * cy;
            uint32_t v = 0;
            if (d2 < 26 * 26)
                v = 0xFF000000u | (rng() & 0x3F3F3F) | 0x806040;
            else if (d2 < 29 * 29)
                v = 0xFF101010;
            else if (d2 < 30 * 30)
                v = 0x80101010;
            p[y * 512 + x] = v;
        }
    return atlas;
}

std::shared_ptr<rt::PixelBuffer> textPage() {
    auto text = std::make_shared<rt::PixelBuffer>(200, 32);
    uint32_t* p = text->mutableData();
    for (int y = 4; y < 28; ++y)
        for (int x = 0; x < 200; ++x)
            if ((x / 3 + y / 2) % 3 == 0) p[y * 200 + x] = (x % 7 == 0) ? 0x80FFFFFF : 0xFFFFFFFF;
    return text;
}

struct Scene {
    std::shared_ptr<rt::PixelBuffer> background, atlas, text;
    rt::RenderList list;
};

// `scale` is the stage-to-device factor: 1.1719 for a 750-wide phone.
Scene makeScene(double scale, bool background = true, bool sprites = true) {
    std::mt19937 rng(2024);
    Scene s;
    int bw = static_cast<int>(kW / scale), bh = static_cast<int>(kH / scale);
    s.background = std::make_shared<rt::PixelBuffer>(bw, bh);
    uint32_t* bp = s.background->mutableData();
    for (int i = 0; i < bw * bh; ++i) bp[i] = 0xFF000000u | static_cast<uint32_t>((i / bw) / 8 * 0x010203);
    s.atlas = spriteAtlas(rng);
    s.text = textPage();
    s.list.clearColor = 0xFF000000;

    rt::DrawQuad bg;
    bg.page = s.background.get();
    bg.sw = bw, bg.sh = bh, bg.dw = kW, bg.dh = kH;
    if (background) s.list.quads.push_back(bg);
    for (int i = 0; sprites && i < 1000; ++i) {
        rt::DrawQuad q;
        bool text = i % 50 == 0;
        q.page = text ? s.text.get() : s.atlas.get();
        int size = 16 + static_cast<int>(rng() % 49);
        q.sw = text ? 200 : size;
        q.sh = text ? 32 : size;
        q.sx = text ? 0 : static_cast<int>(rng() % 8) * 64;
        q.sy = text ? 0 : static_cast<int>(rng() % 8) * 64;
        q.dx = std::uniform_real_distribution<double>(-32, kW)(rng);
        q.dy = std::uniform_real_distribution<double>(-32, kH)(rng);
        q.dw = q.sw * scale;
        q.dh = q.sh * scale;
        if (rng() % 10 == 0) {  // facing left
            q.dx += q.dw;
            q.dw = -q.dw;
        }
        if (rng() % 10 == 0) q.a = 0.5f;        // fading
        if (rng() % 20 == 0) q.r = q.g = 0.6f;  // tinted
        s.list.quads.push_back(q);
    }
    return s;
}

void BM_Frame(benchmark::State& state) {
    Scene scene = makeScene(state.range(0) / 10000.0);
    rt::SoftwareRenderer r(kW, kH);
    for (auto _ : state) {
        r.draw(scene.list);
        benchmark::DoNotOptimize(r.pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(scene.list.quads.size()));
}
// Scale x 10000: 1:1 and the 750 x 1334 phone's 1.1719.
BENCHMARK(BM_Frame)->Arg(10000)->Arg(11719)->Unit(benchmark::kMicrosecond);

// The same frame through the SSE2 loops, for machines without AVX2.
void BM_FrameSse2(benchmark::State& state) {
    Scene scene = makeScene(state.range(0) / 10000.0);
    rt::SoftwareRenderer r(kW, kH);
    rt::SoftwareRenderer::useSimd(rt::SoftwareRenderer::Simd::Sse2);
    for (auto _ : state) {
        r.draw(scene.list);
        benchmark::DoNotOptimize(r.pixels());
        benchmark::ClobberMemory();
    }
    rt::SoftwareRenderer::useSimd(rt::SoftwareRenderer::Simd::Best);
}
BENCHMARK(BM_FrameSse2)->Arg(10000)->Arg(11719)->Unit(benchmark::kMicrosecond);

// The two halves of the frame on their own, to see where the time goes.
void BM_BackgroundOnly(benchmark::State& state) {
    Scene scene = makeScene(state.range(0) / 10000.0, true, false);
    rt::SoftwareRenderer r(kW, kH);
    for (auto _ : state) {
        r.draw(scene.list);
        benchmark::DoNotOptimize(r.pixels());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BackgroundOnly)->Arg(10000)->Arg(11719)->Unit(benchmark::kMicrosecond);

void BM_SpritesOnly(benchmark::State& state) {
    Scene scene = makeScene(state.range(0) / 10000.0, false, true);
    rt::SoftwareRenderer r(kW, kH);
    for (auto _ : state) {
        r.draw(scene.list);
        benchmark::DoNotOptimize(r.pixels());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SpritesOnly)->Arg(10000)->Arg(11719)->Unit(benchmark::kMicrosecond);

// Beside it: the frame with nothing in it (the clear alone), and the loop itself.
void BM_ClearOnly(benchmark::State& state) {
    rt::SoftwareRenderer r(kW, kH);
    rt::RenderList empty;
    for (auto _ : state) {
        r.draw(empty);
        benchmark::DoNotOptimize(r.pixels());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMicrosecond);

void BM_EmptyLoop(benchmark::State& state) {
    int x = 0;
    for (auto _ : state) benchmark::DoNotOptimize(++x);
}
BENCHMARK(BM_EmptyLoop);

}  // namespace
