#pragma once
#include <functional>

#include <nlohmann/json.hpp>

namespace rt {

// What the game reports for the scenario runner's `print log` (sounds
// started, pages opened, requests sent, store flushes). The runtime owns
// one (Runtime::events); without a sink (a normal game), reporting costs a
// branch and nothing else.
class EventLog {
public:
    using Sink = std::function<void(nlohmann::json event)>;
    void setSink(Sink sink) { sink_ = std::move(sink); }
    // Whether anyone listens: callers skip building an event nobody reads.
    bool listening() const { return static_cast<bool>(sink_); }
    // `kind` and the event's members; the sink adds the time.
    void log(const char* kind, nlohmann::json members = nlohmann::json::object());

private:
    Sink sink_;
};

}  // namespace rt
