#pragma once
#include <functional>

#include <nlohmann/json.hpp>

namespace rt {

// What the game reports for the scenario runner's `print log` (sounds
// started, pages opened, requests sent, store flushes). Without a sink
// installed (a normal game), reporting costs a branch and nothing else.
using EventSink = std::function<void(nlohmann::json event)>;
void setEventSink(EventSink sink);
bool eventSinkInstalled();
// `kind` and the event's members; the sink adds the time.
void logEvent(const char* kind, nlohmann::json members = nlohmann::json::object());

}  // namespace rt
