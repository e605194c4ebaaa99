#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace rt {

// Work on outside input that must never take the game down or hold its
// thread: it runs in a child process of its own, forked from the caller, and
// hands back bytes. The child is ended once its time budget has passed; a
// crash, a hang or an overrun in it is only a failed job. Nothing of the
// child's state comes back but its answer, so an abandoned job touches
// nothing of the game's.
class ChildJob {
public:
    enum class State { Running, Done, Failed };

    ChildJob(const std::function<std::string()>& work, std::chrono::milliseconds budget);
    ~ChildJob();  // ends a child that is still running
    ChildJob(const ChildJob&) = delete;
    ChildJob& operator=(const ChildJob&) = delete;

    // Takes what the child wrote so far without waiting; past the budget it
    // ends the child and fails.
    State poll();
    State state() const { return state_; }
    // The child's answer, once Done.
    const std::string& result() const { return result_; }
    // Why it failed, once Failed.
    const std::string& why() const { return why_; }

private:
    void end(const std::string& why);

    // The platform's side (a child process and its pipe, on the desktop).
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string result_, why_;
    State state_ = State::Running;
};

}  // namespace rt
