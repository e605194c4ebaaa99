// The store's costs:
//   flush of the game's tree to the primary: a whole new copy written beside
//     the old one, fsync'd and renamed over it, then the folder fsync'd
//     (BM_FlushPrimary); BM_FlushPrimary_NoSync is the same without the two
//     fsyncs and BM_RawWrite a raw open/write/close of the same bytes, so the
//     three show what durability costs;
//   flush to the secondary while playing: median at most 300 us
//     (BM_FlushSecondary, with the store's synchronous=FULL; the _NormalSync
//     variant shows what the fsync at every commit costs);
//   the flush on the way to the background, which also folds the
//     database's log in (BM_FlushToTheBackground): a few milliseconds;
//   opening the store at start: at most 2 ms (BM_OpenStore).
// The files go to a folder under the build tree (a real disk, as a phone's
// private folder is), URNO_BENCH_DIR to put them elsewhere.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include <filesystem>

#include "runtime/app/Runtime.h"
#include "runtime/storage/FileStream.h"
#include "runtime/storage/PrivateFiles.h"
#include "runtime/storage/SharedObjectStore.h"
#include "runtime/value/Amf3.h"
#include "store/MfoRules.h"
#include "store/MyFileObject.h"
#include "tests/store/GameTree.h"

namespace {

std::filesystem::path benchDir(const char* tag) {
    const char* env = std::getenv("URNO_BENCH_DIR");
    std::filesystem::path base = env ? env : URNO_BINARY_DIR "/bench-storage-files";
    auto dir = base / tag;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Each benchmark runs on a runtime of its own; the stores, which hold it,
// are forgotten before it goes.
struct BenchRuntime {
    rt::Runtime runtime;
    ~BenchRuntime() { MyFileObject::resetAll(); }
};

void freshProcess(rt::Runtime& runtime, const std::filesystem::path& dir) {
    MyFileObject::resetAll();
    runtime.closeSharedObjects();
    runtime.files().setFolder(dir);
}

std::shared_ptr<MyFileObject> storeWithGameTree(rt::Runtime& runtime, const char* tag) {
    freshProcess(runtime, benchDir(tag));
    auto so = MyFileObject::getLocal(runtime, "urno");
    MfoRules::copyAllKeys(so->data, urno_test::gameTree(5));
    so->flush();
    return so;
}

void BM_RawWrite(benchmark::State& state) {
    BenchRuntime b;
    auto so = storeWithGameTree(b.runtime, "raw");
    std::vector<uint8_t> bytes = rt::amf3::encode(so->data);
    std::string path = (b.runtime.files().folder() / "raw_prim").string();
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) state.SkipWithError("write");
        ::close(fd);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_RawWrite)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void flushPrimary(benchmark::State& state, bool sync) {
    BenchRuntime b;
    auto so = storeWithGameTree(b.runtime, sync ? "primary" : "primary-nosync");
    b.runtime.files().setSync(sync);
    so->_onActivate();
    double money = 1;
    for (auto _ : state) {
        so->data.set("money", money += 1.5);  // a tree that changes, as during play
        if (!so->flush()) state.SkipWithError("flush failed");
    }
}
void BM_FlushPrimary(benchmark::State& state) {
    flushPrimary(state, true);
}
void BM_FlushPrimary_NoSync(benchmark::State& state) {
    flushPrimary(state, false);
}
BENCHMARK(BM_FlushPrimary)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FlushPrimary_NoSync)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A store pinned to the secondary (its primary cannot be written) saves
// there at every autosave, while the game plays.
void flushSecondary(benchmark::State& state, bool fullSync) {
    BenchRuntime b;
    auto so = storeWithGameTree(b.runtime, fullSync ? "secondary" : "secondary-normal");
    b.runtime.sharedObjects().setSynchronousFull(fullSync);
    so->IGNORE_FLG = MfoRules::TARGET_SECONDARY;
    double money = 1;
    for (auto _ : state) {
        so->data.set("money", money += 1.5);
        if (!so->flush()) state.SkipWithError("flush failed");
    }
}
void BM_FlushSecondary(benchmark::State& state) {
    flushSecondary(state, true);
}
void BM_FlushSecondary_NormalSync(benchmark::State& state) {
    flushSecondary(state, false);
}
// The flush made as the game goes to the background, with the folding of
// the database's log that follows it.
void BM_FlushToTheBackground(benchmark::State& state) {
    BenchRuntime b;
    auto so = storeWithGameTree(b.runtime, "background");
    so->_onDeactivateFirst();
    double money = 1;
    for (auto _ : state) {
        so->data.set("money", money += 1.5);
        if (!so->flush()) state.SkipWithError("flush failed");
    }
}
BENCHMARK(BM_FlushToTheBackground)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FlushSecondary)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FlushSecondary_NormalSync)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_OpenStore(benchmark::State& state) {
    BenchRuntime b;
    auto so = storeWithGameTree(b.runtime, "open");
    so->_onDeactivateFirst();
    so->flush();  // both copies hold the tree
    std::filesystem::path dir = b.runtime.files().folder();
    for (auto _ : state) {
        freshProcess(b.runtime, dir);  // a new start: no open database, no store
        auto opened = MyFileObject::getLocal(b.runtime, "urno");
        if (opened->FILE_STATUS != MyFileObject::READ_SUCCESS) state.SkipWithError("not read");
    }
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_EncodeGameTree(benchmark::State& state) {
    rt::Value tree = urno_test::gameTree(5);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        out.clear();
        rt::amf3::encodeTo(tree, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_EncodeGameTree);

void BM_DecodeGameTree(benchmark::State& state) {
    std::vector<uint8_t> bytes = rt::amf3::encode(urno_test::gameTree(5));
    for (auto _ : state) benchmark::DoNotOptimize(rt::amf3::decode(bytes));
}
BENCHMARK(BM_DecodeGameTree);

}  // namespace
