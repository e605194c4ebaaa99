#include "runtime/net/ScriptedHttp.h"

#include <algorithm>

namespace rt {

ScriptedHttp& ScriptedHttp::install() {
    auto t = std::make_unique<ScriptedHttp>();
    ScriptedHttp& ref = *t;
    Http::instance().setTransport(std::move(t));
    return ref;
}

void ScriptedHttp::on(const std::string& match, int status, std::string body) {
    routes_.push_back({match, status, std::move(body), {}, false});
}

void ScriptedHttp::fail(const std::string& match, std::string error) {
    routes_.push_back({match, 0, {}, std::move(error), false});
}

void ScriptedHttp::hold(const std::string& match) {
    Route r;
    if (const Route* old = route(match)) r = *old;
    r.match = match;
    r.hold = true;
    routes_.push_back(r);
}

void ScriptedHttp::release() {
    for (auto& q : queue_) q.held = false;
    for (auto& r : routes_) r.hold = false;
}

int ScriptedHttp::countSent(const std::string& match) const {
    return static_cast<int>(
        std::count_if(sent.begin(), sent.end(), [&](const std::string& u) { return u.find(match) != std::string::npos; }));
}

const ScriptedHttp::Route* ScriptedHttp::route(const std::string& url) const {
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it)
        if (url.find(it->match) != std::string::npos) return &*it;
    return nullptr;
}

void ScriptedHttp::start(uint64_t id, const std::string& fullUrl, const HttpRequest&) {
    sent.push_back(fullUrl);
    const Route* r = route(fullUrl);
    queue_.push_back({id, fullUrl, r && r->hold});
}

void ScriptedHttp::cancel(uint64_t id) {
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const Queued& q) { return q.id == id; }),
                 queue_.end());
}

void ScriptedHttp::poll(std::vector<Result>& finished) {
    std::deque<Queued> still;
    for (auto& q : queue_) {
        if (q.held) {
            still.push_back(q);
            continue;
        }
        Result res;
        res.id = q.id;
        res.url = q.url;
        const Route* r = route(q.url);
        if (!r) {
            res.error = "connection refused";
        } else if (!r->error.empty()) {
            res.error = r->error;
        } else {
            res.transferred = true;
            res.status = r->status;
            res.body = r->body;
        }
        finished.push_back(std::move(res));
    }
    queue_ = std::move(still);
}

} // namespace rt
