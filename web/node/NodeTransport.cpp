// HTTP for the runner under node. The program runs start to end inside one
// call of main, so node's event loop never turns while it plays: a fetch of
// its own would never answer. Each request is a node of its own instead (a
// child process doing the fetch), which writes its answer to a file and
// renames it into place when it is whole; poll() looks for those files and
// hands back what finished, oldest first, as the desktop's libcurl does.
// Nothing here waits. The rules are the desktop's: GET or POST, http and https
// only, redirects followed (5 at most), the request's time limit, the body
// cut off past its cap.
#include <emscripten.h>

#include <algorithm>
#include <set>

#include "runtime/backend/web/JsResults.h"
#include "runtime/net/Http.h"

namespace rt {

namespace {

// clang-format off
EM_JS(void, urno_nodehttp_start, (double id, const char* url, double timeoutMs, double maxBytes, const char* body, const char* type), {
    var fs = require('fs'), path = require('path'), os = require('os'), cp = require('child_process');
    var g = globalThis.urnoNodeHttp;
    if (!g) {
        g = globalThis.urnoNodeHttp = {dir: fs.mkdtempSync(path.join(os.tmpdir(), 'urno-http-')), live: {}, all: []};
        // A run that ends (or is killed by its script) leaves no request
        // running and no file behind. (No child is reaped before then, so
        // each one's id is still its own.)
        process.on('exit', function() {
            g.all.forEach(function(c) { try { c.kill('SIGKILL'); } catch (e) {} });
            try { fs.rmSync(g.dir, {recursive: true, force: true}); } catch (e) {}
        });
    }
    var out = path.join(g.dir, String(id));
    var job = {url: UTF8ToString(url), timeout: timeoutMs, max: maxBytes, out: out,
               body: body ? UTF8ToString(body) : null, type: UTF8ToString(type)};
    // The child: one fetch, its answer as a line of JSON then the body. It
    // runs as a program of its own, so it uses nothing from around it but
    // the body reader it is handed (the page's own, as text).
    var child = function(o, readBody) {
        var fs = require('fs');
        var ctl = new AbortController(), why = 'timed out';
        setTimeout(function() { ctl.abort(); }, o.timeout);
        function done(head, body) {
            head.t = performance.timeOrigin + performance.now();
            var h = Buffer.from(JSON.stringify(head) + String.fromCharCode(10));
            fs.writeFileSync(o.out + '.part', body ? Buffer.concat([h, body]) : h);
            fs.renameSync(o.out + '.part', o.out);
            process.exit(0);
        }
        function tooLarge() { why = 'the answer is too large'; ctl.abort(); throw new Error(why); }
        function get(u, hops) {
            if (!/^https?:/i.test(u)) return Promise.reject(new Error('not http or https: ' + u));
            var init = {signal: ctl.signal, redirect: 'manual', headers: {'user-agent': 'urno/2.1.0'}};
            if (o.body !== null) {
                init.method = 'POST';
                init.body = o.body;
                init.headers['content-type'] = o.type;
            }
            return fetch(u, init).then(function(r) {
                var to = r.headers.get('location');
                if (r.status >= 300 && r.status < 400 && to) {
                    if (hops >= 5) throw new Error('too many redirects');
                    return r.arrayBuffer().catch(function() {}).then(function() { return get(new URL(to, u).href, hops + 1); });
                }
                return readBody(r, o.max, tooLarge).then(function(body) { done({ok: true, status: r.status, url: u}, body); });
            });
        }
        get(o.url, 0).catch(function(e) {
            var m = (e && e.cause && e.cause.message) || (e && e.message) || String(e);
            done({ok: false, url: o.url, error: ctl.signal.aborted ? why : 'cannot connect (' + m + ')'});
        });
    };
    var code = '(' + child.toString() + ')(JSON.parse(process.argv[1]), ' + globalThis.urnoReadBody.toString() + ')';
    var proc = cp.spawn(process.execPath, ['-e', code, JSON.stringify(job)], {stdio: 'ignore'});
    // An exit is reaped by the event loop only after the run; until then
    // the child's own file is the answer.
    proc.on('error', function() {});
    g.live[id] = {child: proc, out: out};
    g.all.push(proc);
});

EM_JS(void, urno_nodehttp_cancel, (double id), {
    var g = globalThis.urnoNodeHttp, fs = require('fs');
    if (!g || !g.live[id]) return;
    var job = g.live[id];
    delete g.live[id];
    try { job.child.kill('SIGKILL'); } catch (e) {}
    try { fs.rmSync(job.out, {force: true}); fs.rmSync(job.out + '.part', {force: true}); } catch (e) {}
});

// Collects every answer that is whole, in the order they came; returns how
// many are waiting to be taken.
EM_JS(int, urno_nodehttp_collect, (), {
    var g = globalThis.urnoNodeHttp, fs = require('fs');
    if (!g) return 0;
    g.ready = g.ready || [];
    var got = [];
    for (var k in g.live) {
        var job = g.live[k];
        if (!fs.existsSync(job.out)) continue;
        var data = fs.readFileSync(job.out);
        fs.rmSync(job.out, {force: true});
        delete g.live[k];
        var nl = data.indexOf(10);
        var res = JSON.parse(data.subarray(0, nl).toString('utf8'));
        res.body = res.ok ? new Uint8Array(data.buffer, data.byteOffset + nl + 1, data.length - nl - 1) : new Uint8Array(0);
        res.id = Number(k);
        got.push(res);
    }
    got.sort(function(a, b) { return a.t - b.t || a.id - b.id; });
    g.ready = g.ready.concat(got);
    return g.ready.length;
});

// clang-format on

class NodeTransport : public HttpTransport {
public:
    void start(uint64_t id, const std::string& fullUrl, const HttpRequest& req) override {
        double limit = std::clamp(req.timeoutMs, 1.0, 600000.0);
        installJsBodyReader();
        urno_nodehttp_start(static_cast<double>(id), fullUrl.c_str(), limit, static_cast<double>(req.maxBodyBytes),
                            req.post ? req.body.c_str() : nullptr, req.contentType.c_str());
        live_.insert(id);
    }

    void cancel(uint64_t id) override {
        if (live_.erase(id)) urno_nodehttp_cancel(static_cast<double>(id));
    }

    void poll(std::vector<Result>& finished) override {
        if (live_.empty()) return;
        urno_nodehttp_collect();
        takeJsResults("urnoNodeHttp", live_, finished);
    }

    size_t active() const override { return live_.size(); }

private:
    std::set<uint64_t> live_;
};

}  // namespace

std::unique_ptr<HttpTransport> makePlatformTransport() {
    return std::make_unique<NodeTransport>();
}

}  // namespace rt
