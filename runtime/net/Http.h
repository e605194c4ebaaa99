#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/net/Url.h"

namespace rt {

class EventLog;

// One GET, or a POST with a body. The variables go into the query string,
// every name and value percent-encoded.
struct HttpRequest {
    HttpRequest() = default;
    HttpRequest(std::string u, FormVariables vars = {}) : url(std::move(u)), variables(std::move(vars)) {}
    std::string url;
    FormVariables variables;
    // The wire's own limit, in real milliseconds; the game keeps its own
    // timers on top where it wants them.
    double timeoutMs = 30000;
    // Bodies past this size are cut off and reported as an error.
    size_t maxBodyBytes = 2 * 1024 * 1024;
    // Web views show whatever page a server sends, error pages included:
    // any answer with a status completes. Others complete on 2xx only.
    bool anyStatus = false;
    // Set by Http::post: the body sent and its Content-Type.
    bool post = false;
    std::string body;
    std::string contentType;
};

struct HttpResponse {
    int status = 0;
    std::string body;
    std::string url;  // the address that answered (after redirects)
};

// Reports of one request, all on the game thread between frames. A request
// ends in exactly one of onComplete and onError, after onStatus when a
// status line arrived; a cancelled request reports nothing.
struct HttpHandlers {
    std::function<void(int status)> onStatus;
    std::function<void(const HttpResponse&)> onComplete;
    std::function<void(const std::string& message)> onError;
};

// The wire below the facility: libcurl's multi interface, or a script.
class HttpTransport {
public:
    struct Result {
        uint64_t id = 0;
        bool transferred = false;  // a full answer with a status arrived
        int status = 0;
        std::string body;
        std::string url;
        std::string error;
    };
    virtual ~HttpTransport() = default;
    virtual void start(uint64_t id, const std::string& fullUrl, const HttpRequest& req) = 0;
    virtual void cancel(uint64_t id) = 0;
    // Moves transfers on without waiting and hands back the finished ones.
    virtual void poll(std::vector<Result>& finished) = 0;
    // Transfers started and not yet handed back by poll.
    virtual size_t active() const = 0;
};

// The platform's wire, driven only by poll(): nothing ever blocks. On the
// desktop libcurl's multi interface, in the browser fetch.
std::unique_ptr<HttpTransport> makePlatformTransport();

// The HTTP facility: requests are sent at once and their reports arrive
// from pump(), which the host calls between frames. The runtime owns one
// (Runtime::http).
class Http {
public:
    // Forgets every request (tests, a new run); keeps the transport.
    void reset();

    // Sends a GET and returns its id. Throws std::invalid_argument for an
    // address that is not http or https: nothing is sent then.
    uint64_t get(const HttpRequest& req, HttpHandlers handlers);
    // Sends a POST of `body` (a JSON service's request), with the same rules
    // and reports as get().
    uint64_t post(HttpRequest req, std::string body, std::string contentType, HttpHandlers handlers);
    // No report of that request arrives afterwards.
    void cancel(uint64_t id);

    // Moves transfers on and delivers the reports of finished ones. Handlers
    // may send and cancel requests; new ones are delivered on a later pump.
    void pump();
    // Any request sent and not yet reported or cancelled, or work held open
    // after one (the runner's settle).
    bool inFlight() const { return !pending_.empty() || !holds_.empty(); }
    size_t inFlightCount() const { return pending_.size(); }

    // Work that finishes what a transfer began (a page laid out elsewhere
    // after its bytes came): while it is held the facility counts as in
    // flight, and every pump() calls `poll`, which may release it.
    uint64_t hold(std::function<void()> poll);
    void release(uint64_t id);
    bool holding() const { return !holds_.empty(); }

    // Replaces the wire (a script in tests); nullptr puts libcurl back.
    void setTransport(std::unique_ptr<HttpTransport> t);
    HttpTransport& transport();

private:
    friend class Runtime;
    explicit Http(EventLog& events) : events_(events) {}
    void pollHolds();
    std::unique_ptr<HttpTransport> transport_;
    struct Pending {
        HttpHandlers handlers;
        bool anyStatus = false;
    };
    std::map<uint64_t, Pending> pending_;
    uint64_t nextId_ = 1;
    std::vector<HttpTransport::Result> finished_;
    std::map<uint64_t, std::function<void()>> holds_;
    EventLog& events_;  // the runtime's: every request sent is reported
};

}  // namespace rt
