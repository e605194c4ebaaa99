// What a save costs per key as it grows: a tree of the game's keys plus N
// keys of a player's own (an import, a long-lived store), N = 10k, 40k and
// 160k. Each step must cost the same per key at every size (within 1.5x:
// see the "per_key" counter), so that a save near the write limit opens and
// flushes as fast, per key, as a small one.
//   BM_TreeFromJson   the import's reading of the JSON text
//   BM_TreeDecode     reading a copy (AMF 3)
//   BM_TreeEncode     writing a copy (AMF 3)
//   BM_TreeWriteCheck writing a copy that must read back (encode + check)
//   BM_TreeClone      the deep copy
//   BM_TreeMerge      the reserve merge into the live tree (the copy rule)
//   BM_TreeStart      a whole first start after an import: set-up, the
//                     reserve read, merged and flushed to both copies, with
//                     the fsyncs off (they cost the disk's time, not ours);
//                     also at the write limit (2^18 values), under 1 s
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "runtime/app/EventLog.h"
#include "runtime/app/Runtime.h"
#include "runtime/storage/FileStream.h"
#include "runtime/storage/PrivateFiles.h"
#include "runtime/storage/SharedObjectStore.h"
#include "runtime/value/Amf3.h"
#include "store/MfoRules.h"
#include "store/MyFileObject.h"
#include "tests/store/GameTree.h"

namespace {

rt::Value bigTree(int64_t keys) {
    rt::Value t = urno_test::gameTree(3);
    for (int64_t i = 0; i < keys; ++i) {
        // Keys of mixed length, and values of each kind the game stores.
        std::string k = "player_key_" + std::to_string(i * 7919 % 1000003);
        switch (i % 4) {
            case 0:
                t.set(k, static_cast<int32_t>(i));
                break;
            case 1:
                t.set(k, static_cast<double>(i) * 1.5);
                break;
            case 2:
                t.set(k, "v" + std::to_string(i % 97));  // repeated strings go through the table
                break;
            default:
                t.set(k, i % 3 == 0);
                break;
        }
    }
    return t;
}

void perKey(benchmark::State& state) {
    state.counters["per_key"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TreeFromJson(benchmark::State& state) {
    std::string text = bigTree(state.range(0)).toJson(2);
    for (auto _ : state) benchmark::DoNotOptimize(rt::Value::fromJson(text));
    perKey(state);
}

void BM_TreeDecode(benchmark::State& state) {
    std::vector<uint8_t> bytes = rt::amf3::encode(bigTree(state.range(0)));
    for (auto _ : state) {
        auto r = rt::amf3::decode(bytes);
        if (!r.ok()) state.SkipWithError(r.error.message.c_str());
        benchmark::DoNotOptimize(r);
    }
    perKey(state);
}

void BM_TreeEncode(benchmark::State& state) {
    rt::Value tree = bigTree(state.range(0));
    std::vector<uint8_t> out;
    for (auto _ : state) {
        out.clear();
        rt::amf3::encodeTo(tree, out);
        benchmark::DoNotOptimize(out.data());
    }
    perKey(state);
}

void BM_TreeWriteCheck(benchmark::State& state) {
    rt::Value tree = bigTree(state.range(0));
    std::vector<uint8_t> out;
    for (auto _ : state) {
        out.clear();
        rt::amf3::encodeWithinLimits(tree, out, rt::amf3::Limits{});
        benchmark::DoNotOptimize(out.data());
    }
    perKey(state);
}

void BM_TreeClone(benchmark::State& state) {
    rt::Value tree = bigTree(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(tree.clone());
    perKey(state);
}

void BM_TreeMerge(benchmark::State& state) {
    rt::Value reserve = bigTree(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        rt::Value live = urno_test::gameTree(1);
        state.ResumeTiming();
        MfoRules::copyAllKeys(live, reserve);
        benchmark::DoNotOptimize(live);
    }
    perKey(state);
}

void BM_TreeStart(benchmark::State& state) {
    const char* env = std::getenv("URNO_BENCH_DIR");
    std::filesystem::path dir =
        std::filesystem::path(env ? env : URNO_BINARY_DIR "/bench-storage-files") / "tree-start";
    std::vector<uint8_t> reserve = rt::amf3::encode(bigTree(state.range(0)));
    rt::Runtime runtime;
    runtime.files().setSync(false);
    bool refused = false;
    runtime.events().setSink(
        [&](nlohmann::json e) { refused = refused || (e["kind"] == "flush" && !e["ok"].get<bool>()); });
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        MyFileObject::resetAll();
        runtime.closeSharedObjects();
        runtime.files().setFolder(dir);
        runtime.sharedObjects().setSynchronousFull(false);
        {
            rt::FileStream fs(runtime.files());
            if (fs.open("urno_reserve1", rt::FileStream::Mode::Write) != rt::FileStream::Status::Ok ||
                fs.writeBytes(reserve.data(), reserve.size()) != rt::FileStream::Status::Ok ||
                fs.commit() != rt::FileStream::Status::Ok)
                state.SkipWithError("cannot write the reserve");
            fs.close();
        }
        state.ResumeTiming();
        auto so = MyFileObject::getLocal(runtime, "urno");
        if (so->FILE_STATUS != MyFileObject::READ_OLD_RESERVE) state.SkipWithError("reserve not taken in");
        if (refused) state.SkipWithError("a flush was refused");
    }
    runtime.events().setSink(nullptr);
    MyFileObject::resetAll();  // the stores hold the runtime
    perKey(state);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_TreeFromJson)->Apply(sizes);
BENCHMARK(BM_TreeDecode)->Apply(sizes);
BENCHMARK(BM_TreeEncode)->Apply(sizes);
BENCHMARK(BM_TreeWriteCheck)->Apply(sizes);
BENCHMARK(BM_TreeClone)->Apply(sizes);
BENCHMARK(BM_TreeMerge)->Apply(sizes);
BENCHMARK(BM_TreeStart)->Apply(sizes);
// At the write limit: the merged tree holds all but a few hundred of the
// 2^18 values a copy may hold (the rest are the game's and the store's).
BENCHMARK(BM_TreeStart)->Arg((int64_t(1) << 18) - 400)->Unit(benchmark::kMillisecond);

}  // namespace
