// The runner's wire under node, against a real server:
//   urno-http-check HOST:PORT CLOSED_HOST:PORT
// HOST:PORT is a stand-in started with
//   --status ad_ng_list=500 --cut get_reword --huge prof --empty install
//   --delay fotter=1500 --delay slow=3000
// and nothing listens on CLOSED_HOST:PORT. Prints what differs from the
// desktop's wire and exits 1 then (scripts/web.sh scenarios runs it).
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "runtime/app/Runtime.h"
#include "runtime/net/Http.h"

using namespace rt;

namespace {

struct Outcome {
    int status = -1;
    int completes = 0, errors = 0;
    std::string body, error;
    int order = 0;  // when it was reported, 1 first
};

int reported = 0;

HttpHandlers record(Outcome& o) {
    return {[&o](int s) { o.status = s; },
            [&o](const HttpResponse& r) {
                ++o.completes;
                o.body = r.body;
                o.order = ++reported;
            },
            [&o](const std::string& e) {
                ++o.errors;
                o.error = e;
                o.order = ++reported;
            }};
}

void drain(Http& http, int limitMs = 8000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (http.inFlight() && std::chrono::steady_clock::now() < until) {
        http.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int failures = 0;

void expect(bool ok, const std::string& what) {
    if (ok) return;
    std::printf("web http: %s\n", what.c_str());
    ++failures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: urno-http-check HOST:PORT CLOSED_HOST:PORT\n");
        return 2;
    }
    std::string base = std::string("http://") + argv[1];
    rt::Runtime runtime;
    Http& http = runtime.http();

    // Answers, errors and bad servers, each reported once, in the order
    // they finish: the slow footer, sent first, comes last.
    Outcome slow, ok, status, cut, huge, empty, late, gone, dropped;
    http.get({base + "/ad/urno/urno_fotter.php", {{"app_id", "63"}}}, record(slow));
    http.get({base + "/install/urno_install.php"}, record(empty));
    http.get({base + "/api_v1/ad_ng_list.php"}, record(status));
    http.get({base + "/api_v1/get_reword_ver2.php"}, record(cut));
    http.get({base + "/prof/index_ver3.php"}, record(huge));
    HttpRequest limited{base + "/slow/a.php"};
    limited.timeoutMs = 150;
    http.get(limited, record(late));
    http.get({std::string("http://") + argv[2] + "/x"}, record(gone));
    uint64_t cancelled = http.get({base + "/slow/b.php"}, record(dropped));
    http.pump();
    expect(http.inFlight(), "the pump waited for the answers");
    http.cancel(cancelled);
    drain(http);
    expect(!http.inFlight(), "requests still in flight after 8 s");
    expect(slow.completes == 1 && slow.body.find("<title>urno footer ad</title>") != std::string::npos,
           "the footer page did not arrive");
    expect(empty.completes == 1 && empty.body.empty(), "an empty answer is not an empty body");
    expect(status.status == 500 && status.errors == 1, "a 500 is not an error with its status");
    expect(cut.errors == 1, "a cut answer is not an error");
    expect(huge.errors == 1 && huge.error == "the answer is too large", "a body past the limit is not cut off");
    expect(late.errors == 1, "past its time limit the request did not fail");
    expect(gone.errors == 1, "a closed port is not an error");
    expect(dropped.completes + dropped.errors == 0, "a cancelled request reported");
    expect(empty.order < slow.order && late.order < slow.order, "the slow answer was not reported last");
    std::printf("web http: %s\n", failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}
