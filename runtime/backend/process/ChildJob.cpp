#include "runtime/web/ChildJob.h"

#include <fcntl.h>
#include <signal.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace rt {

namespace {

// The answer travels framed: its length before it and a mark after it, so
// a child cut off half way (or reaped by someone else's SIGCHLD handler,
// which takes its exit status) is never read as a whole answer.
constexpr char kMark[4] = {'u', 'r', 'n', 'o'};

bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

[[noreturn]] void runChild(int fd, const std::function<std::string()>& work, std::chrono::milliseconds budget) {
    // A child outliving the game, or its own budget, ends by itself.
#if defined(__linux__)
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    // The game's standard output is for its own lines only (the runner's
    // contract); libraries that print go nowhere.
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1);
    ::signal(SIGALRM, SIG_DFL);
    ::signal(SIGPIPE, SIG_DFL);
    auto ms = budget.count() + 1000;
    itimerval t{};
    t.it_value.tv_sec = ms / 1000;
    t.it_value.tv_usec = (ms % 1000) * 1000;
    ::setitimer(ITIMER_REAL, &t, nullptr);
    int code = 0;
    try {
        std::string answer = work();
        uint64_t n = answer.size();
        char len[8];
        for (int i = 0; i < 8; ++i) len[i] = char((n >> (8 * i)) & 0xFF);
        if (!writeAll(fd, len, 8) || !writeAll(fd, answer.data(), answer.size()) || !writeAll(fd, kMark, 4)) code = 1;
    } catch (...) {
        code = 2;
    }
    // No exit handlers and no stdio flush: those belong to the game.
    ::_exit(code);
}

// Children that were ended and have not finished dying: a killed child with
// much memory takes a while to go, and the game does not wait for it.
std::vector<pid_t>& dying() {
    static std::vector<pid_t> pids;  // a process's children are the process's, whichever job made them
    return pids;
}

void reapDying() {
    auto& pids = dying();
    for (size_t i = 0; i < pids.size();) {
        pid_t r = ::waitpid(pids[i], nullptr, WNOHANG);
        if (r != 0 && !(r < 0 && errno == EINTR)) {
            pids[i] = pids.back();
            pids.pop_back();
        } else {
            ++i;
        }
    }
}

}  // namespace

struct ChildJob::Impl {
    pid_t pid = -1;
    int fd = -1;
    std::string got;
    std::chrono::steady_clock::time_point deadline;

    void kill() {
        // Only a child not reaped yet is signalled: a pid that was reaped
        // (here or by someone's SIGCHLD handler) may belong to another
        // process now.
        reap();
        if (pid > 0) ::kill(pid, SIGKILL);
        letGo();
    }

    void letGo() {
        reap();
        if (pid > 0) dying().push_back(pid);
        pid = -1;
    }

    void reap() {
        if (pid <= 0) return;
        int status = 0;
        pid_t r;
        do {
            r = ::waitpid(pid, &status, WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r != 0) pid = -1;  // reaped, or gone to another reaper (ECHILD)
    }
};

ChildJob::ChildJob(const std::function<std::string()>& work, std::chrono::milliseconds budget)
    : impl_(std::make_unique<Impl>()) {
    impl_->deadline = std::chrono::steady_clock::now() + budget;
    reapDying();
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        state_ = State::Failed;
        why_ = "no pipe";
        return;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        state_ = State::Failed;
        why_ = "no child process";
        return;
    }
    if (pid == 0) {
        ::close(fds[0]);
        runChild(fds[1], work, budget);
    }
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    impl_->pid = pid;
    impl_->fd = fds[0];
}

ChildJob::~ChildJob() {
    impl_->kill();
    if (impl_->fd >= 0) ::close(impl_->fd);
}

void ChildJob::end(const std::string& why) {
    impl_->kill();
    if (impl_->fd >= 0) ::close(impl_->fd);
    impl_->fd = -1;
    impl_->got.clear();
    state_ = State::Failed;
    why_ = why;
}

ChildJob::State ChildJob::poll() {
    reapDying();
    if (state_ != State::Running) return state_;
    bool eof = false;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(impl_->fd, buf, sizeof buf);
        if (n > 0) {
            impl_->got.append(buf, size_t(n));
            continue;
        }
        if (n == 0)
            eof = true;
        else if (errno == EINTR)
            continue;
        else if (errno != EAGAIN && errno != EWOULDBLOCK)
            eof = true;
        break;
    }
    if (!eof) {
        if (std::chrono::steady_clock::now() >= impl_->deadline) end("over its time budget");
        return state_;
    }
    ::close(impl_->fd);
    impl_->fd = -1;
    // It closed its end and is on its way out; it is reaped later if need be.
    impl_->letGo();
    uint64_t len = 0;
    if (impl_->got.size() >= 12) {
        for (int i = 0; i < 8; ++i) len |= uint64_t(static_cast<unsigned char>(impl_->got[i])) << (8 * i);
    }
    if (impl_->got.size() < 12 || len != impl_->got.size() - 12 ||
        std::memcmp(impl_->got.data() + impl_->got.size() - 4, kMark, 4) != 0) {
        end("ended without an answer");
        return state_;
    }
    result_ = impl_->got.substr(8, len);
    impl_->got.clear();
    state_ = State::Done;
    return state_;
}

}  // namespace rt
