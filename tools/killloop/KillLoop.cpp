// urno-kill-loop: kills the game's store with SIGKILL at random moments of
// fast play, again and again, and starts it after every kill as the next
// launch would.
//
//   urno-kill-loop [--kills N] [--workers W] [--seed S] [--dir DIR]
//
// W workers (default 4) share the N kills (default 10000), each on a save
// folder of its own under DIR (default a fresh temporary folder, removed at
// the end). A worker forks a player that opens the store and plays as the
// game saves: an autosave every 25th frame, a save after every purchase,
// trips to the background (the deactivation flush goes to the secondary),
// and now and then, instead of a player, an import (what `urno-save import`
// does: a reserve written for the next start), killed in the middle too.
// The player tells the worker, through a pipe, each save it is about to
// make and each save that answered true.
//
// After each kill the worker looks at the primary file (a torn one is a
// failure), then starts the store and checks what it loaded: a whole tree
// that was flushed, never older than the last flush that answered true (the
// save in flight may or may not have landed), every import that finished
// merged, no load-error dialog, and at each start that merged one, the
// slot that keeps the save from before it whole: a flushed tree holding the
// import merged before, if any. It prints the counts; the exit status is 0
// only when every failure count is 0.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "runtime/app/Runtime.h"
#include "runtime/storage/FileStream.h"
#include "runtime/storage/PrivateFiles.h"
#include "runtime/storage/SharedObjectStore.h"
#include "runtime/value/Amf3.h"
#include "store/MfoRules.h"
#include "store/MyFileObject.h"

namespace {

using rt::Value;

struct Counts {
    long kills = 0;
    long flushesAcked = 0;
    long importsKilled = 0;
    long importsMerged = 0;
    long startsFellBack = 0;
    long loadedInFlight = 0;
    long killedInStart = 0;
    // failures
    long tornPrimaries = 0;
    long lostProgress = 0;
    long mixedTrees = 0;
    long wrongDialogs = 0;
    long lostImports = 0;
    long badSlots = 0;
    long failures() const { return tornPrimaries + lostProgress + mixedTrees + wrongDialogs + lostImports + badSlots; }
    void add(const Counts& o) {
        long* a = &kills;
        const long* b = &o.kills;
        for (size_t i = 0; i < sizeof(Counts) / sizeof(long); ++i) a[i] += b[i];
    }
};

enum Kind : int32_t { kStarted = 1, kAboutToFlush = 2, kFlushed = 3, kImportStarted = 4, kImported = 5 };
struct Message {
    int32_t kind;
    int32_t gen;
};

// The game's tree at a generation: about forty keys, arrays of 14 and 14
// lists of 3, all derived from the generation, so a start can tell a whole
// tree from a mix of two.
Value treeOf(int gen) {
    Value d = Value::object();
    d.set("gen", gen);
    d.set("money", 1e6 * gen + 0.25);
    d.set("tapCount", gen * 3);
    d.set("totalMakeMoney", 22.813124999999996 * gen);
    d.set("lastTime", 1767225600000.0 + gen);
    d.set("feverInfoFlg", gen & 1);
    Value open = Value::array(), num = Value::array(), buy = Value::array();
    for (int f = 0; f < 14; ++f) {
        open.push((gen >> (f % 8)) & 1);
        num.push((gen + f * 7) % 1000);
        Value items = Value::array();
        for (int k = 0; k < 3; ++k) items.push((gen + f + k) % 3 == 0 ? 1 : 0);
        buy.push(items);
    }
    d.set("floorOpenFlgArray", open);
    d.set("souchiNumArray", num);
    d.set("floorItemBuyFlgArray", buy);
    for (int i = 0; i < 24; ++i) d.set("stat" + std::to_string(i), gen * 31 + i);
    // As it comes back from a copy (an int past 2^28 becomes a Number).
    return rt::amf3::decode(rt::amf3::encode(d)).value;
}

bool send(int fd, Kind kind, int gen) {
    Message m{kind, gen};
    return ::write(fd, &m, sizeof m) == static_cast<ssize_t>(sizeof m);
}

// The player: frames as fast as the machine runs them.
[[noreturn]] void play(rt::Runtime& runtime, int fd, int firstGen, unsigned seed) {
    auto so = MyFileObject::getLocal(runtime, "urno");
    if (!send(fd, kStarted, 0)) ::_exit(3);
    std::mt19937 rng(seed);
    int gen = firstGen;
    auto save = [&] {
        ++gen;
        MfoRules::copyAllKeys(so->data, treeOf(gen));
        if (!send(fd, kAboutToFlush, gen)) ::_exit(3);
        if (so->flush() && !send(fd, kFlushed, gen)) ::_exit(3);
    };
    for (int frame = 1;; ++frame) {
        if (frame % 25 == 0) save();  // the autosave
        unsigned r = rng() % 1000;
        if (r < 20) save();  // a purchase
        if (r == 20) {       // to the background and back
            so->_onDeactivateFirst();
            save();
            so->_onDeactivateLast();
            so->_onActivate();
        }
    }
}

// An import: a reserve for the next start, written as the save tool writes it.
[[noreturn]] void import(rt::PrivateFiles& files, int fd, int importGen) {
    if (!send(fd, kImportStarted, importGen)) ::_exit(3);
    Value tree = treeOf(importGen);
    tree.set("imported", importGen);
    rt::FileStream fs(files);
    bool ok = fs.open("urno_reserve1", rt::FileStream::Mode::Write) == rt::FileStream::Status::Ok &&
              fs.writeObject(tree) == rt::FileStream::Status::Ok && fs.commit() == rt::FileStream::Status::Ok;
    ok = fs.close() && ok;
    if (ok && !send(fd, kImported, importGen)) ::_exit(3);
    ::_exit(ok ? 0 : 4);
}

void forgetEverything(rt::Runtime& runtime) {
    MyFileObject::resetAll();
    runtime.closeSharedObjects();
}

bool primaryIsWhole(rt::PrivateFiles& files) {
    rt::FileStream fs(files);
    auto st = fs.open("urno_prim", rt::FileStream::Mode::Read);
    if (st == rt::FileStream::Status::NotFound) return true;  // never written yet
    Value v;
    if (st == rt::FileStream::Status::Ok) st = fs.readObject(v);
    bool whole = st == rt::FileStream::Status::Ok && v.isObject() && fs.bytesAvailable() == 0;
    fs.close();
    return whole;
}

// The slot after a merge: the whole tree of a generation from before it,
// with the import merged before that (-1: none). Over a fresh set-up, which
// holds no game, there is none to keep.
bool slotHolds(rt::PrivateFiles& files, int importBefore, bool nothingSaved) {
    if (nothingSaved && importBefore == -1) return true;
    rt::FileStream fs(files);
    Value v;
    bool whole = fs.open("urno_before_import", rt::FileStream::Mode::Read) == rt::FileStream::Status::Ok &&
                 fs.readObject(v) == rt::FileStream::Status::Ok && v.isObject() && fs.bytesAvailable() == 0;
    fs.close();
    if (!whole || !v.has("gen")) return false;
    if ((v.has("imported") ? v.get("imported").toInt32() : -1) != importBefore) return false;
    Value want = treeOf(v.get("gen").toInt32());
    for (const auto& k : want.keys())
        if (!(v.get(k) == want.get(k))) return false;
    return true;
}

Counts runWorker(const std::filesystem::path& folder, long kills, unsigned seed) {
    rt::Runtime runtime;  // the worker's, inherited by each player it forks
    runtime.files().setFolder(folder);
    std::mt19937 rng(seed);
    Counts c;
    int lastAcked = -1;     // newest gen whose flush answered true (or that a start loaded)
    int lastImport = -1;    // newest import that finished
    int mergedImport = -1;  // the import the store holds
    int nextGen = 0;
    for (long it = 0; it < kills; ++it) {
        forgetEverything(runtime);  // nothing open across the fork
        int fds[2];
        if (::pipe(fds) != 0) std::abort();
        bool importing = rng() % 25 == 0;
        int importGen = nextGen + 100000;  // newer than anything played yet: an import replaces the game
        int firstGen = nextGen;
        pid_t pid = ::fork();
        if (pid < 0) std::abort();
        if (pid == 0) {
            ::close(fds[0]);
            if (importing) import(runtime.files(), fds[1], importGen);
            play(runtime, fds[1], firstGen, seed * 7919u + static_cast<unsigned>(it));
        }
        ::close(fds[1]);
        // A kill at a random moment: during the player's start (its repairs,
        // a merge), or while it plays.
        long delayUs = importing ? static_cast<long>(rng() % 8000) : static_cast<long>(rng() % 20000);
        bool started = false, importDone = false;
        if (!importing && rng() % 5 != 0) {
            Message first{};
            if (::read(fds[0], &first, sizeof first) != static_cast<ssize_t>(sizeof first)) std::abort();
            started = true;
        }
        timespec ts{0, delayUs * 1000};
        ::nanosleep(&ts, nullptr);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        bool killed = WIFSIGNALED(status);
        if (killed)
            ++c.kills;
        else
            --it;  // an import that ended by itself is no kill: go again

        int inFlight = -2;
        Message m;
        while (::read(fds[0], &m, sizeof m) == static_cast<ssize_t>(sizeof m)) {
            if (m.kind == kStarted) started = true;
            if (m.kind == kAboutToFlush) inFlight = m.gen;
            if (m.kind == kFlushed) {
                ++c.flushesAcked;
                lastAcked = std::max(lastAcked, m.gen);
                inFlight = -2;
            }
            if (m.kind == kImported) importDone = true;
            if (m.kind > 0 && m.kind <= kFlushed) nextGen = std::max(nextGen, m.gen);
        }
        ::close(fds[0]);
        if (!importing && !started) ++c.killedInStart;
        if (importing && killed && !importDone) ++c.importsKilled;
        if (importDone) lastImport = importGen;

        if (!primaryIsWhole(runtime.files())) ++c.tornPrimaries;

        // The next start.
        forgetEverything(runtime);
        auto so = MyFileObject::getLocal(runtime, "urno");
        if (MyFileObject::ALERT_FLG || so->DENY_FLG || MyFileObject::LESS_MEMORY_FLG) ++c.wrongDialogs;
        if (so->primErrorFlg != 0 && so->primErrorFlg != MyFileObject::ERROR_TYPE_NOTFOUND) ++c.startsFellBack;
        int g = so->data.has("gen") ? so->data.get("gen").toInt32() : -1;
        int imported = so->data.has("imported") ? so->data.get("imported").toInt32() : -1;
        if (imported != mergedImport) {
            ++c.importsMerged;
            if (!slotHolds(runtime.files(), mergedImport, lastAcked < 0)) ++c.badSlots;
            mergedImport = imported;
        }
        // An import that finished is merged whole at this start; one killed
        // on the way may be merged or not, never half.
        if (lastImport > mergedImport) ++c.lostImports;
        if (g == inFlight) {
            ++c.loadedInFlight;
        } else if (g < lastAcked) {
            ++c.lostProgress;
        }
        if (g >= 0) {
            Value want = treeOf(g);
            for (const auto& k : want.keys())
                if (!(so->data.get(k) == want.get(k))) {
                    ++c.mixedTrees;
                    break;
                }
        }
        lastAcked = std::max(lastAcked, g);
        nextGen = std::max(nextGen, g) + 1;
    }
    forgetEverything(runtime);
    return c;
}

void print(const char* title, const Counts& c, double secs) {
    std::printf(
        "%s: %ld kills in %.1f s; %ld saves answered true; %ld kills during a start; %ld imports killed on the way, "
        "%ld imports merged; %ld starts found the primary unreadable; %ld starts loaded the save in flight\n"
        "  failures: %ld torn primaries, %ld starts older than the last save that answered true, %ld trees mixed "
        "from two saves, %ld load-error dialogs, %ld finished imports lost, %ld merges that kept no whole save "
        "from before\n",
        title, c.kills, secs, c.flushesAcked, c.killedInStart, c.importsKilled, c.importsMerged, c.startsFellBack,
        c.loadedInFlight, c.tornPrimaries, c.lostProgress, c.mixedTrees, c.wrongDialogs, c.lostImports, c.badSlots);
}

}  // namespace

int main(int argc, char** argv) {
    long kills = 10000;
    int workers = 4;
    unsigned seed = 20261225;
    std::filesystem::path base;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "urno-kill-loop: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--kills")
            kills = std::atol(next());
        else if (a == "--workers")
            workers = std::atoi(next());
        else if (a == "--seed")
            seed = static_cast<unsigned>(std::strtoul(next(), nullptr, 10));
        else if (a == "--dir")
            base = next();
        else {
            std::fprintf(stderr, "usage: urno-kill-loop [--kills N] [--workers W] [--seed S] [--dir DIR]\n");
            return 2;
        }
    }
    if (kills < 1 || workers < 1) {
        std::fprintf(stderr, "urno-kill-loop: --kills and --workers must be at least 1\n");
        return 2;
    }
    bool own = base.empty();
    if (own) {
        char tmpl[] = "/tmp/urno-kill-loop-XXXXXX";
        if (!::mkdtemp(tmpl)) {
            std::perror("urno-kill-loop: mkdtemp");
            return 1;
        }
        base = tmpl;
    }
    auto started = std::chrono::steady_clock::now();
    std::vector<std::pair<pid_t, int>> running;
    for (int w = 0; w < workers; ++w) {
        long share = kills / workers + (w < kills % workers ? 1 : 0);
        int fds[2];
        if (::pipe(fds) != 0) return 1;
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            auto folder = base / ("worker" + std::to_string(w));
            std::filesystem::create_directories(folder);
            Counts c = runWorker(folder, share, seed + static_cast<unsigned>(w) * 104729u);
            ssize_t n = ::write(fds[1], &c, sizeof c);
            ::_exit(n == static_cast<ssize_t>(sizeof c) ? 0 : 3);
        }
        ::close(fds[1]);
        running.emplace_back(pid, fds[0]);
    }
    Counts total;
    bool workerFailed = false;
    for (auto [pid, fd] : running) {
        Counts c;
        if (::read(fd, &c, sizeof c) != static_cast<ssize_t>(sizeof c)) workerFailed = true;
        ::close(fd);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) workerFailed = true;
        total.add(c);
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    print(("kill loop, " + std::to_string(workers) + " workers").c_str(), total, secs);
    if (own) std::filesystem::remove_all(base);
    if (workerFailed) std::fprintf(stderr, "urno-kill-loop: a worker did not finish\n");
    return workerFailed || total.failures() ? 1 : 0;
}
