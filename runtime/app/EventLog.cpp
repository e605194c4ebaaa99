/*
 * Merges a kind and its members into one JSON object and hands it to the sink.
 */
#include "runtime/app/EventLog.h"

#include "runtime/app/Runtime.h"

namespace rt {

EventLog& Runtime::events() {
    if (!events_) events_ = std::make_shared<EventLog>();
    return *events_;
}

void EventLog::log(const char* kind, nlohmann::json members) {
    if (!sink_) return;
    nlohmann::json e = nlohmann::json::object();
    e["kind"] = kind;
    // A member named "kind" replaces the one set above.
    for (auto& [k, v] : members.items()) e[k] = v;
    sink_(std::move(e));
}

}  // namespace rt
