// urno-frame-bench: the desktop's side of the browser build's frame bench.
// The same screen as the page's bench (FrameBench.h) at the page's device
// size, headless: each frame's logic, then the stage flattened, drawn in
// software and turned into the canvas's byte order, as the page does before
// it hands the frame to the canvas. Prints the medians as JSON.
//   urno-frame-bench [WIDTH HEIGHT [FRAMES]]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameRegistry.h"
#include "runtime/app/Application.h"
#include "runtime/app/Clock.h"
#include "runtime/app/Random.h"
#include "runtime/app/Runtime.h"
#include "runtime/backend/headless/HeadlessBackend.h"
#include "runtime/library/Library.h"
#include "runtime/render/RenderList.h"
#include "runtime/render/SoftwareRenderer.h"
#include "runtime/storage/PrivateFiles.h"
#include "tests/web/FrameBench.h"

namespace {

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int w = argc > 2 ? std::atoi(argv[1]) : 640, h = argc > 2 ? std::atoi(argv[2]) : 1385;
    int frames = argc > 3 ? std::atoi(argv[3]) : 240;
    auto dir = std::filesystem::temp_directory_path() / ("urno-frame-bench-" + std::to_string(::getpid()));
    rt::Runtime runtime;
    rt::HeadlessBackend::install(runtime);
    runtime.library().load(rt::Library::defaultDir());
    runtime.files().setFolder(dir);
    auto clock = std::make_shared<rt::VirtualClock>();
    rt::Application& app = runtime.application();
    app.setClock(clock);
    app.device().screenWidth = w;
    app.device().screenHeight = h;
    app.stage().setScreen(w, h);
    rt::seedRandom(3);
    urno::registerGame(runtime.classes());
    urno::launchRoot(runtime);
    long long n = 0;
    auto tick = [&] {
        clock->setNow(static_cast<double>(++n) * 1000.0 / 24);
        app.fireTimersUntil(clock->now());
        app.runFrame();
    };
    for (int i = 0; i < 12; ++i) tick();
    urno_web_test::fillGameScreen();
    for (int i = 0; i < 252; ++i) tick();
    rt::SoftwareRenderer renderer(w, h);
    rt::RenderList list;
    std::vector<uint32_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h));
    std::vector<double> logic, draw, total;
    for (int i = 0; i < frames; ++i) {
        double t0 = nowMs();
        tick();
        double t1 = nowMs();
        list.quads.clear();
        app.stage().renderTo(list);
        renderer.draw(list);
        const uint32_t* src = renderer.pixels();
        for (size_t p = 0; p < rgba.size(); ++p) {
            uint32_t c = src[p];
            rgba[p] = 0xFF000000u | (c & 0x0000FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
        }
        double t2 = nowMs();
        logic.push_back(t1 - t0);
        draw.push_back(t2 - t1);
        total.push_back(t2 - t0);
    }
    std::printf(
        "{\"width\": %d, \"height\": %d, \"frames\": %d, \"logic_median_ms\": %.3f, \"draw_median_ms\": %.3f, "
        "\"frame_median_ms\": %.3f}\n",
        w, h, frames, median(logic), median(draw), median(total));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::fflush(stdout);
    std::_Exit(0);  // as the game ends: no teardown of the services
}
