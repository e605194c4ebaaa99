#include "runtime/backend/process/DesktopBrowser.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

extern char** environ;

namespace rt {

namespace {

// Openers still running. Where xdg-open keeps the browser in the foreground
// it lives as long as the browser, so the game never waits for it: a SIGCHLD
// handler reaps exactly these children (and no one else's) as they end.
constexpr int kSlots = 64;
std::atomic<pid_t> openers[kSlots];
struct sigaction previousChild;
bool reaperInstalled = false;

void reapOpeners() {
    for (auto& slot : openers) {
        pid_t pid = slot.load();
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid) slot.compare_exchange_strong(pid, 0);
    }
}

void onChild(int sig, siginfo_t* info, void* context) {
    int saved = errno;
    reapOpeners();
    errno = saved;
    // Whoever handled SIGCHLD before us still hears of their children.
    if (previousChild.sa_flags & SA_SIGINFO) {
        if (previousChild.sa_sigaction) previousChild.sa_sigaction(sig, info, context);
    } else if (previousChild.sa_handler != SIG_DFL && previousChild.sa_handler != SIG_IGN) {
        previousChild.sa_handler(sig);
    }
}

// False when children need no reaping (SIGCHLD ignored: the system does it).
bool installReaper() {
    static std::once_flag once;  // SIGCHLD has one handler per process
    std::call_once(once, [] {
        struct sigaction current {};
        if (sigaction(SIGCHLD, nullptr, &current) != 0) return;
        if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) return;
        struct sigaction sa {};
        sa.sa_sigaction = onChild;
        sa.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
        sigemptyset(&sa.sa_mask);
        previousChild = current;
        reaperInstalled = sigaction(SIGCHLD, &sa, nullptr) == 0;
    });
    return reaperInstalled;
}

std::atomic<pid_t>* freeSlot() {
    for (auto& slot : openers)
        if (slot.load() == 0) return &slot;
    return nullptr;
}

}  // namespace

void openInDesktopBrowser(const std::string& url) {
    bool reaped = installReaper();
    std::atomic<pid_t>* slot = nullptr;
    if (reaped) {
        reapOpeners();  // in case a signal went to a thread that had it blocked
        slot = freeSlot();
        if (!slot) return;  // 64 openers still running: this one is dropped
    }
    // Started directly with the address as its one argument: nothing in the
    // address is ever read by a shell.
    std::string prog = "xdg-open";
    char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return;
    if (!slot) return;
    slot->store(pid);
    // An opener that ended before it was listed was missed by the handler.
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
        pid_t expected = pid;
        slot->compare_exchange_strong(expected, 0);
    }
}

int runningBrowserOpeners() {
    int n = 0;
    for (auto& slot : openers)
        if (slot.load() != 0) ++n;
    return n;
}

}  // namespace rt
