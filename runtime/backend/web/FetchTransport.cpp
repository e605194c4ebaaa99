// HTTP in the browser: fetch, driven only by poll(). The browser answers
// between our frames; poll() collects what it finished. The rules are the
// desktop's: GET, or POST with a text body, http and https only (fetch follows no redirect to
// another scheme), the request's time limit, the body cut off past its cap.
// Other origins answer only where their server allows it (CORS); a refused
// request is an error like a closed port. Where there is no fetch, every
// request fails at once. (The runner under node has a wire of its own:
// web/node/NodeTransport.cpp.)
#include <emscripten.h>

#include <set>

#include "runtime/backend/web/JsResults.h"
#include "runtime/net/Http.h"

namespace rt {

namespace {

// clang-format off
EM_JS(int, urno_fetch_start, (double id, const char* url, double timeoutMs, double maxBytes, const char* body, const char* type), {
    if (typeof fetch !== 'function' || typeof document === 'undefined') return 0;
    var g = globalThis.urnoFetch || (globalThis.urnoFetch = {live: {}, ready: []});
    var u = UTF8ToString(url);
    var ctl = new AbortController();
    var why = 'timed out';
    var timer = setTimeout(function() { ctl.abort(); }, timeoutMs);
    g.live[id] = ctl;
    function tooLarge() { why = 'the answer is too large'; ctl.abort(); throw new Error(why); }
    var init = {signal: ctl.signal, redirect: 'follow', credentials: 'omit', cache: 'no-store'};
    if (body) {
        init.method = 'POST';
        init.body = UTF8ToString(body);
        init.headers = {'content-type': UTF8ToString(type)};
    }
    fetch(u, init).then(function(r) {
        return globalThis.urnoReadBody(r, maxBytes, tooLarge).then(function(body) {
            return {ok: true, status: r.status, url: r.url || u, body: body};
        });
    }).catch(function(e) {
        return {ok: false, url: u, error: ctl.signal.aborted ? why : 'cannot connect (' + (e && e.message || e) + ')'};
    }).then(function(res) {
        clearTimeout(timer);
        if (!g.live[id]) return; // cancelled
        delete g.live[id];
        res.id = id;
        g.ready.push(res);
    });
    return 1;
});

EM_JS(void, urno_fetch_cancel, (double id), {
    var g = globalThis.urnoFetch;
    if (!g || !g.live[id]) return;
    var ctl = g.live[id];
    delete g.live[id];
    ctl.abort();
});

// clang-format on

class FetchTransport : public HttpTransport {
public:
    void start(uint64_t id, const std::string& fullUrl, const HttpRequest& req) override {
        double limit = req.timeoutMs < 1 ? 1 : (req.timeoutMs > 600000 ? 600000 : req.timeoutMs);
        installJsBodyReader();
        if (urno_fetch_start(static_cast<double>(id), fullUrl.c_str(), limit, static_cast<double>(req.maxBodyBytes),
                             req.post ? req.body.c_str() : nullptr, req.contentType.c_str()))
            live_.insert(id);
        else
            early_.push_back({id, false, 0, {}, fullUrl, "no network in this build"});
    }

    void cancel(uint64_t id) override {
        if (live_.erase(id)) urno_fetch_cancel(static_cast<double>(id));
        std::erase_if(early_, [&](const Result& r) { return r.id == id; });
    }

    void poll(std::vector<Result>& finished) override {
        for (auto& r : early_) finished.push_back(std::move(r));
        early_.clear();
        takeJsResults("urnoFetch", live_, finished);
    }

    size_t active() const override { return live_.size() + early_.size(); }

private:
    std::set<uint64_t> live_;
    std::vector<Result> early_;
};

}  // namespace

std::unique_ptr<HttpTransport> makePlatformTransport() {
    return std::make_unique<FetchTransport>();
}

}  // namespace rt
