/*
 * Tracks requests by id between the caller and a replaceable transport. get() and post() register
 * the handlers and start the transfer; pump() later collects finished transfers and runs the
 * handlers. Requests and holds draw ids from the same counter, which reset() leaves running, so a
 * stale id cannot match newer work.
 */
#include "runtime/net/Http.h"

#include <stdexcept>

#include "runtime/app/EventLog.h"
#include "runtime/app/Runtime.h"

namespace rt {

Http& Runtime::http() {
    if (!http_) http_.reset(new Http(events()));
    return *http_;
}

void Http::reset() {
    // Drops the handlers without calling them, so those requests never report.
    for (auto& [id, handlers] : pending_)
        if (transport_) transport_->cancel(id);
    pending_.clear();
    finished_.clear();
    holds_.clear();
}

HttpTransport& Http::transport() {
    if (!transport_) transport_ = makePlatformTransport();
    return *transport_;
}

void Http::setTransport(std::unique_ptr<HttpTransport> t) {
    // Must come before the swap: the old transport is the one that knows the ids to cancel.
    reset();
    transport_ = std::move(t);
}

uint64_t Http::get(const HttpRequest& req, HttpHandlers handlers) {
    if (!isWebUrl(req.url)) throw std::invalid_argument("not an http or https address");
    std::string full = urlWithQuery(req.url, req.variables);
    uint64_t id = nextId_++;
    // Registered before the start, so the id is already known when the transport gets it.
    pending_.emplace(id, Pending{std::move(handlers), req.anyStatus});
    events_.log("http", {{"url", full}});
    transport().start(id, full, req);
    return id;
}

uint64_t Http::post(HttpRequest req, std::string body, std::string contentType, HttpHandlers handlers) {
    if (!isWebUrl(req.url)) throw std::invalid_argument("not an http or https address");
    req.post = true;
    req.body = std::move(body);
    req.contentType = std::move(contentType);
    std::string full = urlWithQuery(req.url, req.variables);
    uint64_t id = nextId_++;
    pending_.emplace(id, Pending{std::move(handlers), req.anyStatus});
    // The body may carry a password: only its size is logged.
    events_.log("http", {{"url", full}, {"method", "POST"}, {"bytes", req.body.size()}});
    transport().start(id, full, req);
    return id;
}

void Http::cancel(uint64_t id) {
    if (pending_.erase(id) && transport_) transport_->cancel(id);
}

uint64_t Http::hold(std::function<void()> poll) {
    uint64_t id = nextId_++;
    holds_.emplace(id, std::move(poll));
    return id;
}

void Http::release(uint64_t id) {
    holds_.erase(id);
}

void Http::pump() {
    // Comes before the early return, since holds need polling even when no request is pending.
    pollHolds();
    if (pending_.empty()) return;
    finished_.clear();
    transport().poll(finished_);
    // Handlers may call reset(), which clears finished_, so the loop walks a local list.
    auto results = std::move(finished_);
    finished_.clear();
    for (auto& r : results) {
        auto it = pending_.find(r.id);
        if (it == pending_.end()) continue;  // cancelled meanwhile
        // The entry leaves the map before its handlers run, so they can send or cancel freely.
        // Cancelling this same id from onStatus therefore no longer stops the final report.
        Pending p = std::move(it->second);
        pending_.erase(it);
        HttpHandlers& h = p.handlers;
        if (r.transferred && h.onStatus) h.onStatus(r.status);
        // A 404 without anyStatus calls onStatus(404), then onError with "HTTP status 404" if the
        // transport gave no error text; with anyStatus it completes.
        bool accepted = r.transferred && (p.anyStatus || (r.status >= 200 && r.status < 300));
        if (accepted) {
            if (h.onComplete) h.onComplete(HttpResponse{r.status, std::move(r.body), std::move(r.url)});
        } else if (h.onError) {
            h.onError(!r.error.empty() ? r.error : "HTTP status " + std::to_string(r.status));
        }
    }
}

void Http::pollHolds() {
    // A poll may release any hold or open new ones: walk the ids held now.
    std::vector<uint64_t> ids;
    for (auto& [id, poll] : holds_) ids.push_back(id);
    for (uint64_t id : ids) {
        auto it = holds_.find(id);
        if (it == holds_.end()) continue;
        // A copy, because releasing the hold from inside would destroy the function while it runs.
        auto poll = it->second;  // the hold may go while it runs
        poll();
    }
}

}  // namespace rt
