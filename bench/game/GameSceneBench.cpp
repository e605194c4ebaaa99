// One frame of the game screen in boss mode: 14 rows, every floor open with
// 27 devices and 5 heroes, on a 640 x 1136 phone, with the built art.
//   BM_GameFrame/0     the whole frame's game logic (Main's tick, the
//                      screen, the field, every clip's playhead), list at rest
//   BM_GameFrame/1     the same with only the rows in the visible band open:
//                      equal to /0 when rows off screen cost nothing
//   BM_AllRowsAdvanced the 14 rows' own work if every row were on screen
//   BM_GameDraw        flattening the stage and drawing it in software
// Budget (Release): logic 1 ms, drawing 3 ms.
// Seen on the project's machine (loaded, 15 cores busy with other builds):
// BM_GameFrame/0 about 100 us of CPU (/1 the same within noise: rows off
// screen are neither ticked nor drawn), BM_AllRowsAdvanced about 43 us
// (3 us a row), BM_GameDraw about 560 us. The wall time of BM_GameFrame
// also holds the autosave's flush on every 25th frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "ads/VideoRewardsPlusAdxOnly.h"
#include "core/Main.h"
#include "game/Floor.h"
#include "game/GameScene.h"
#include "runtime/app/Application.h"
#include "runtime/app/Clock.h"
#include "runtime/app/Random.h"
#include "runtime/app/Runtime.h"
#include "runtime/backend/headless/HeadlessBackend.h"
#include "runtime/library/Library.h"
#include "runtime/render/RenderList.h"
#include "runtime/render/SoftwareRenderer.h"
#include "runtime/storage/PrivateFiles.h"
#include "runtime/storage/SharedObjectStore.h"
#include "store/MyFileObject.h"
#include "tests/game/GameScreenHost.h"

using namespace urno;

namespace {

struct Game {
    rt::Runtime runtime;  // first: it outlives the game it runs
    std::shared_ptr<rt::VirtualClock> clock = std::make_shared<rt::VirtualClock>();
    std::shared_ptr<urno::Main> main;
    long long frame = 0;
    bool ok = false;

    void tick() {
        ++frame;
        clock->setNow(frame * 1000.0 / 24);
        runtime.application().runFrame();
    }
    urno::GameScene& scene() { return *std::dynamic_pointer_cast<urno::GameScene>(main->gameScene); }

    explicit Game(bool onlyVisibleRowsOpen) {
        rt::HeadlessBackend::install(runtime);
        runtime.library().load(URNO_BINARY_DIR "/assets");
        urno::GameScene::registerScene(runtime.classes());
        auto dir = std::filesystem::temp_directory_path() / ("urno-bench-game-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        MyFileObject::resetAll();
        runtime.closeSharedObjects();
        runtime.files().setFolder(dir);
        auto& app = runtime.application();
        app.setClock(clock);
        app.device().screenWidth = 640;
        app.device().screenHeight = 1136;
        app.stage().setScreen(640, 1136);
        rt::seedRandom(3);
        main = urno::Main::launch(runtime, std::make_unique<urnotest::GameScreenHost>());
        for (int i = 0; i < 12; ++i) tick();
        // Boss mode, the tutorial and the opening behind us, every floor full.
        main->tutoFlg = 5;
        main->bossModeFlg = 1;
        main->opPlayFlg = 1;
        for (int f = 0; f < 14; ++f) {
            main->floorOpenFlgArray[static_cast<size_t>(f)] = 1;
            main->souchiNumArray[static_cast<size_t>(f)] = 27;
        }
        main->culcAllMps();
        main->toGame();
        for (int i = 0; i < 12; ++i) tick();
        auto& s = scene();
        if (onlyVisibleRowsOpen) {
            for (auto& row : s.floorArray)
                if (!s.inBand(row->y)) row->openedFlg = 0;
        }
        // Let the heroes spread out and the devices break.
        for (int i = 0; i < 240; ++i) tick();
        ok = s.gameFlg == 1 && s.floorArray.size() == 14;
    }
    ~Game() {
        if (main && main->parent()) main->parent()->removeChild(main.get());
        main.reset();
        // The video rewards outlive a game and hold its runtime.
        urno::VideoRewardsPlusAdxOnly::resetInstance();
        MyFileObject::resetAll();
        runtime.closeSharedObjects();
    }
};

void BM_GameFrame(benchmark::State& state) {
    Game g(state.range(0) == 1);
    if (!g.ok) {
        state.SkipWithError("the game screen did not start");
        return;
    }
    for (auto _ : state) g.tick();
    int inBand = 0;
    for (auto& row : g.scene().floorArray) inBand += g.scene().inBand(row->y);
    state.counters["rowsInBand"] = inBand;
}
BENCHMARK(BM_GameFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AllRowsAdvanced(benchmark::State& state) {
    Game g(false);
    if (!g.ok) {
        state.SkipWithError("the game screen did not start");
        return;
    }
    for (auto _ : state)
        for (auto& row : g.scene().floorArray) row->play_loop();
}
BENCHMARK(BM_AllRowsAdvanced)->Unit(benchmark::kMicrosecond);

void BM_GameDraw(benchmark::State& state) {
    Game g(false);
    if (!g.ok) {
        state.SkipWithError("the game screen did not start");
        return;
    }
    auto& stage = g.runtime.application().stage();
    rt::SoftwareRenderer r(stage.screenWidth(), stage.screenHeight());
    rt::RenderList list;
    for (auto _ : state) {
        list.quads.clear();
        stage.renderTo(list);
        r.draw(list);
        benchmark::DoNotOptimize(r.pixels());
    }
    state.counters["quads"] = static_cast<double>(list.quads.size());
}
BENCHMARK(BM_GameDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
