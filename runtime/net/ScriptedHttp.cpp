/*
 * Stands in for the network with scripted answers. start() records each request and queues it, and
 * poll() answers whatever is not held, matching routes by substring of the full address, query
 * included. Routes are looked up at poll time, so one added after the send still applies, while
 * holding is decided at the send.
 */
#include "runtime/net/ScriptedHttp.h"

#include <algorithm>

namespace rt {

ScriptedHttp& ScriptedHttp::install(Http& http) {
    auto t = std::make_unique<ScriptedHttp>();
    // Taken before the move; it stays valid until the Http replaces its transport or is destroyed.
    ScriptedHttp& ref = *t;
    http.setTransport(std::move(t));
    return ref;
}

void ScriptedHttp::on(const std::string& match, int status, std::string body) {
    routes_.push_back({match, status, std::move(body), {}});
}

void ScriptedHttp::fail(const std::string& match, std::string error) {
    // A non-empty error is what marks a route as failing; poll() then ignores its status.
    routes_.push_back({match, 0, {}, std::move(error)});
}

void ScriptedHttp::hold(const std::string& match) {
    holds_.push_back(match);
}

void ScriptedHttp::release() {
    // Frees the queued requests and forgets the patterns, so later sends are not held either.
    for (auto& q : queue_) q.held = false;
    holds_.clear();
}

int ScriptedHttp::countSent(const std::string& match) const {
    return static_cast<int>(std::count_if(sent.begin(), sent.end(),
                                          [&](const std::string& u) { return u.find(match) != std::string::npos; }));
}

const ScriptedHttp::Route* ScriptedHttp::route(const std::string& url) const {
    // The newest match wins, so a test can override an earlier route by adding another.
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it)
        if (url.find(it->match) != std::string::npos) return &*it;
    return nullptr;
}

void ScriptedHttp::start(uint64_t id, const std::string& fullUrl, const HttpRequest& req) {
    sent.push_back(fullUrl);
    sentBodies.push_back(req.body);
    bool held = std::any_of(holds_.begin(), holds_.end(),
                            [&](const std::string& h) { return fullUrl.find(h) != std::string::npos; });
    queue_.push_back({id, fullUrl, held});
}

void ScriptedHttp::cancel(uint64_t id) {
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const Queued& q) { return q.id == id; }),
                 queue_.end());
}

void ScriptedHttp::poll(std::vector<Result>& finished) {
    // Held requests keep their order for a later poll.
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
        // An address without a route fails like a dead server instead of staying in flight.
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

}  // namespace rt
