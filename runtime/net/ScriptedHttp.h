#pragma once
#include <deque>
#include <string>
#include <vector>

#include "runtime/net/Http.h"

namespace rt {

// A wire for tests: answers come from routes the test sets up, matched by a
// piece of the address; the newest matching route wins. Answers arrive at
// the next poll, or stay in flight while their route holds them. Requests
// that match no route fail like a refused connection.
class ScriptedHttp : public HttpTransport {
public:
    struct Route {
        std::string match;
        int status = 200;
        std::string body;
        std::string error;  // not empty: a transport error instead of an answer
    };

    // Installs a fresh script as `http`'s wire and returns it.
    static ScriptedHttp& install(Http& http);

    void on(const std::string& match, int status, std::string body);
    void fail(const std::string& match, std::string error = "connection refused");
    // Requests that match stay in flight (until release()); they answer
    // from their routes then.
    void hold(const std::string& match);
    void release();

    // Every address sent, with its query, in order.
    std::vector<std::string> sent;
    // The body of each request in `sent` (empty for a GET).
    std::vector<std::string> sentBodies;
    int countSent(const std::string& match) const;

    void start(uint64_t id, const std::string& fullUrl, const HttpRequest& req) override;
    void cancel(uint64_t id) override;
    void poll(std::vector<Result>& finished) override;
    size_t active() const override { return queue_.size(); }

private:
    const Route* route(const std::string& url) const;
    struct Queued {
        uint64_t id;
        std::string url;
        bool held;
    };
    std::vector<Route> routes_;
    std::vector<std::string> holds_;
    std::deque<Queued> queue_;
};

}  // namespace rt
