// A child process flushes changing trees in a loop, foreground and background
// flushes mixed, and is killed with SIGKILL at a random moment; then the store
// is opened as at the next start. Every start must succeed and load a tree
// that was once flushed whole: the primary's last, the secondary's last, or
// the one in flight; never a mix and never nothing.
//
// URNO_KILL_LOOP_ITERATIONS sets the number of kills (default 1000).
#include <sys/wait.h>
#include <time.h>
#include <csignal>
#include <random>

#include "runtime/app/Runtime.h"
#include "store/MfoRules.h"
#include "store/MyFileObject.h"
#include "tests/store/GameTree.h"
#include "tests/store/StoreFixture.h"

using rt::Value;
using urno_test::StoreFixture;

namespace {

struct Message {
    int32_t kind;  // 0 about to flush, 1 flushed
    int32_t gen;
    int32_t target;  // MfoRules::TARGET_*
    int32_t ok;
};

const char* kStoreKeys[] = {"savelastIterator", "used_mfo_version_no_logx", "oldSharedObjectDataConvertedFlg"};

Value treeOf(int gen) {
    Value t = urno_test::gameTree(gen % 97);
    for (const char* k : kStoreKeys) t.remove(k);
    t.set("gen", gen);
    // As it comes back from AMF 3 (an int past 2^28 becomes a Number).
    return rt::amf3::decode(rt::amf3::encode(t)).value;
}

[[noreturn]] void childLoop(rt::Runtime& runtime, int fd, int firstGen, unsigned seed) {
    auto so = MyFileObject::getLocal(runtime, "urno");
    Message started{2, 0, 0, 0};
    if (::write(fd, &started, sizeof started) != sizeof started) ::_exit(3);
    std::mt19937 rng(seed);
    for (int gen = firstGen;; ++gen) {
        int mode = static_cast<int>(rng() % 3);
        if (mode == 0) so->_onActivate();
        if (mode >= 1) so->_onDeactivateFirst();
        MfoRules::copyAllKeys(so->data, treeOf(gen));
        Message m{0, gen, MfoRules::flushTarget(so->IGNORE_FLG, so->activationFlg, so->exitFlg).target, 0};
        if (::write(fd, &m, sizeof m) != sizeof m) ::_exit(3);
        m.kind = 1;
        m.ok = so->flush() ? 1 : 0;
        if (::write(fd, &m, sizeof m) != sizeof m) ::_exit(3);
        if (mode == 2) {
            so->_onDeactivateLast();
            so->_onActivate();
        }
    }
}

int genOf(const Value& tree) {
    return tree.has("gen") ? tree.get("gen").toInt32() : -1;
}

class KillLoopTest : public StoreFixture {};

TEST_F(KillLoopTest, EveryStartLoadsAWholeFlushedTree) {
    int iterations = 1000;
    if (const char* env = std::getenv("URNO_KILL_LOOP_ITERATIONS")) iterations = std::atoi(env);
    std::mt19937 rng(20240601);
    int knownP = -1, knownS = -1;  // gen of each copy on disk
    int fellBack = 0, loadedSecondary = 0, killedBeforeFlush = 0, totalFlushes = 0, loadedInFlight = 0;
    auto started = std::chrono::steady_clock::now();
    for (int it = 0; it < iterations; ++it) {
        restart();  // nothing open across the fork
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            childLoop(runtime, fds[1], (it + 1) * 100000, static_cast<unsigned>(it));
        }
        ::close(fds[1]);
        // Kill at a random moment: one time in five during the child's start
        // (its repairs and set-up), else while it flushes.
        long delayUs;
        if (rng() % 5 == 0) {
            delayUs = static_cast<long>(rng() % 15000);
        } else {
            Message first{};
            if (::read(fds[0], &first, sizeof first) != sizeof first || first.kind != 2) {
                ADD_FAILURE() << "child did not start";
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                return;
            }
            delayUs = static_cast<long>(rng() % 4000);
        }
        timespec ts{0, delayUs * 1000};
        ::nanosleep(&ts, nullptr);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself: " << status;

        int inflight = -2, flushes = 0;
        Message m;
        while (::read(fds[0], &m, sizeof m) == sizeof m) {
            if (m.kind == 2) continue;
            if (m.kind == 0) {
                inflight = m.gen;
                continue;
            }
            ++flushes;
            inflight = -2;
            if (m.ok && m.target == MfoRules::TARGET_PRIMARY) knownP = m.gen;
            if (m.ok && m.target == MfoRules::TARGET_SECONDARY) knownS = m.gen;
        }
        ::close(fds[0]);
        totalFlushes += flushes;
        if (flushes == 0 && inflight == -2) ++killedBeforeFlush;

        // The next start.
        restart();
        auto so = MyFileObject::getLocal(runtime, "urno");
        ASSERT_EQ(so->DENY_FLG, 0) << "iteration " << it;
        ASSERT_EQ(MyFileObject::ALERT_FLG, 0) << "iteration " << it;
        ASSERT_EQ(MyFileObject::LESS_MEMORY_FLG, false) << "iteration " << it;
        int g = genOf(so->data);
        ASSERT_TRUE(g == knownP || g == knownS || g == inflight)
            << "iteration " << it << ": loaded " << g << ", primary " << knownP << ", secondary " << knownS
            << ", in flight " << inflight;
        if (g >= 0) {
            Value want = treeOf(g);
            for (const auto& k : want.keys())
                ASSERT_EQ(so->data.get(k), want.get(k)) << "iteration " << it << " key " << k;
        }
        if (so->primErrorFlg != 0) ++fellBack;
        if (g == inflight) ++loadedInFlight;
        if (g != knownP && g == knownS) ++loadedSecondary;

        // What each copy holds now (the start may have repaired one).
        restart();
        knownP = genOf(readValue("urno_prim"));
        knownS = genOf(shared("urno_seco"));
        ASSERT_TRUE(g == knownP || g == knownS);
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "kill loop: %d kills in %.1f s, %d flushes completed; %d starts found the primary unreadable and fell back "
        "to the secondary; %d loaded the secondary's copy (newer, or the primary unreadable); %d loaded the "
        "flush in flight; %d kills came before any flush\n",
        iterations, secs, totalFlushes, fellBack, loadedSecondary, loadedInFlight, killedBeforeFlush);
}

}  // namespace
