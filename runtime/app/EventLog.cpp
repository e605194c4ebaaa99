#include "runtime/app/EventLog.h"

namespace rt {

namespace {
EventSink& sink() {
    static EventSink s;
    return s;
}
}  // namespace

void setEventSink(EventSink s) {
    sink() = std::move(s);
}
bool eventSinkInstalled() {
    return static_cast<bool>(sink());
}

void logEvent(const char* kind, nlohmann::json members) {
    if (!sink()) return;
    nlohmann::json e = nlohmann::json::object();
    e["kind"] = kind;
    for (auto& [k, v] : members.items()) e[k] = v;
    sink()(std::move(e));
}

}  // namespace rt
