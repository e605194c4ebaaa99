#include "core/GamePro.h"
#include "core/GameState.h"
#include "core/MyUtil.h"

#include "runtime/value/Value.h"

#include <benchmark/benchmark.h>

namespace {

// The tick's own economy work for one frame: clock sample, payout, autosave
// count. Budget: 2 us per frame (it is a division and an addition).
void BM_TickEconomy(benchmark::State& state) {
    urno::GameState s;
    s.gameStartFlg = 1;
    s.culcFlg = 3;
    s.mps = 1234567.89;
    double now = 1767225600000.0;
    for (auto _ : state) {
        now += 41.666;
        bool save = s.tick(now);
        benchmark::DoNotOptimize(save);
        benchmark::DoNotOptimize(s.money);
    }
}
BENCHMARK(BM_TickEconomy);

// The save that every 25th frame adds to the tick: the keys into the map.
void BM_WriteSaveData(benchmark::State& state) {
    urno::GameState s;
    rt::Value data = rt::Value::object();
    s.loadOrInit(data, 1767225600000.0);
    for (auto _ : state) {
        s.nowTime += 1000;
        s.writeSaveData(data);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WriteSaveData);

// Recomputing every floor's rate after a purchase.
void BM_CulcAllMps(benchmark::State& state) {
    urno::GameState s;
    for (int f = 0; f < urno::GameState::FLOOR_NUM_MAX; ++f) s.souchiNumArray[f] = 50 + f;
    for (auto _ : state) {
        s.culcAllMps();
        benchmark::DoNotOptimize(s.mps);
    }
}
BENCHMARK(BM_CulcAllMps);

// The two texts of the info bar, rebuilt when the balance changes.
void BM_InfoBarTexts(benchmark::State& state) {
    double gold = 123456789012.5;
    for (auto _ : state) {
        gold += 1;
        auto a = urno::MyUtil::moneyText(gold);
        auto b = urno::MyUtil::mpsText(gold / 7);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_InfoBarTexts);

// A device price deep into a floor (the chain is one multiplication per device).
void BM_SouchiPrice(benchmark::State& state) {
    const auto owned = static_cast<int32_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(urno::GamePro::getSouchiPrice(5, owned));
}
BENCHMARK(BM_SouchiPrice)->Arg(10)->Arg(200)->Arg(5000);

}  // namespace
