/*
 * Moves finished HTTP answers from a JavaScript queue into HttpTransport results. Taking the next
 * answer parks it in globalThis.urnoResult, which the status, size, body and text calls then read,
 * so they must follow a successful take and finish before the next one. Separately, it installs
 * the JavaScript function that gathers a fetch body under a size cap.
 */
#include "runtime/backend/web/JsResults.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

namespace rt {

namespace {

// clang-format off
// The next queued answer: its id (-1: none); the calls after it read its parts.
EM_JS(double, urno_result_next, (const char* queue), {
    var g = globalThis[UTF8ToString(queue)];
    if (!g || !g.ready || !g.ready.length) return -1;
    globalThis.urnoResult = g.ready.shift();
    return globalThis.urnoResult.id;
});
EM_JS(int, urno_result_status, (), { var c = globalThis.urnoResult; return c.ok ? c.status : -1; });
EM_JS(int, urno_result_body_size, (), { var c = globalThis.urnoResult; return c.ok ? c.body.length : 0; });
EM_JS(void, urno_result_body, (unsigned char* out), { HEAPU8.set(globalThis.urnoResult.body, out); });
EM_JS(char*, urno_result_text, (int which), {
    var c = globalThis.urnoResult;
    var s = (which ? c.error : c.url) || "";
    var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});
EM_JS(void, urno_install_body_reader, (), {
    if (globalThis.urnoReadBody) return;
    globalThis.urnoReadBody = function(r, max, tooLarge) {
        // A missing header counts as 0 and passes here; the running total below still enforces the
        // limit.
        if (Number(r.headers.get('content-length') || 0) > max) tooLarge();
        var chunks = [], total = 0, reader = r.body ? r.body.getReader() : null;
        function more() {
            if (!reader) return Promise.resolve();
            return reader.read().then(function(x) {
                if (x.done) return;
                total += x.value.length;
                // Checked before the chunk is kept: with max 10, chunks of 6 and 5 bytes reach 11,
                // and the throw rejects the promise.
                if (total > max) tooLarge();
                chunks.push(x.value);
                return more();
            });
        }
        return more().then(function() {
            var body = new Uint8Array(total), at = 0;
            chunks.forEach(function(c) { body.set(c, at); at += c.length; });
            return body;
        });
    };
});
// clang-format on

std::string takeText(int which) {
    char* p = urno_result_text(which);
    std::string s = p ? p : "";
    // The text was allocated with _malloc on the JavaScript side, so it is freed here once copied.
    std::free(p);
    return s;
}

}  // namespace

void installJsBodyReader() {
    urno_install_body_reader();
}

void takeJsResults(const char* queue, std::set<uint64_t>& live, std::vector<HttpTransport::Result>& finished) {
    for (double next; (next = urno_result_next(queue)) >= 0;) {
        uint64_t id = static_cast<uint64_t>(next);
        // The answer has already left the queue, so skipping it discards it; a repeated id is
        // dropped the same way.
        if (!live.erase(id)) continue;
        HttpTransport::Result r;
        r.id = id;
        r.url = takeText(0);
        int status = urno_result_status();
        if (status >= 0) {
            r.transferred = true;
            r.status = status;
            // Sized first, because the JavaScript copy writes the whole body without checking the
            // room.
            r.body.resize(static_cast<size_t>(urno_result_body_size()));
            if (!r.body.empty()) urno_result_body(reinterpret_cast<unsigned char*>(r.body.data()));
        } else {
            r.error = takeText(1);
        }
        finished.push_back(std::move(r));
    }
}

}  // namespace rt
