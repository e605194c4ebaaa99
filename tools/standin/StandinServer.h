#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace standin {

// How the stand-in misbehaves, per request path. Every rule is keyed by a
// piece of the path ("fotter", "ad_ng_list", "" for every path); the first
// rule whose key occurs in the path applies.
struct Rules {
    std::vector<std::pair<std::string, int>> delayMs;        // answer late
    std::vector<std::pair<std::string, int>> status;         // answer with this status and an error page
    std::vector<std::pair<std::string, std::string>> title;  // banner and page titles
    std::vector<std::pair<std::string, std::string>> body;   // a literal body
    std::vector<std::string> empty;                          // 200 with nothing in it
    std::vector<std::string> cut;                            // close the connection without a word
    std::vector<std::string> garbage;                        // 200 with bytes that mean nothing
    std::vector<std::string> huge;                           // 200 with a body of several megabytes
    std::string weights = "60,40";                           // interstitial weights of the two networks
};

// A small HTTP/1.0 server on 127.0.0.1 standing in for the maker's app and
// push servers: banner pages, the NG list, the full-screen and promotion
// pages, the ad unit lookup, the install report and push registration.
// One thread, poll() on non-blocking sockets; every answer closes its
// connection.
class Server {
public:
    explicit Server(Rules rules = {});
    ~Server();

    // Binds 127.0.0.1:port (0: any free port) and starts serving on a thread
    // of its own. False when the port cannot be had.
    bool start(int port = 0);
    void stop();
    // Serves on the calling thread until stop() or `lifetimeMs` has passed.
    bool run(int port, int lifetimeMs);
    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

    // Rules may change while serving.
    void setRules(Rules rules);
    // Request lines seen so far ("GET /path?query").
    std::vector<std::string> requests() const;
    int count(const std::string& pathPiece) const;

private:
    bool bindListener(int port);
    void loop(long long deadlineMs);
    struct Answer {
        bool close = false;  // cut: no answer at all
        std::string bytes;
        int delayMs = 0;
    };
    Answer answer(const std::string& method, const std::string& target, const std::string& hostHeader);

    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    Rules rules_;
    std::vector<std::string> requests_;
};

// The answer body of the unit lookup for the given weights ("60,40").
std::string lookupBody(const std::string& weights);

}  // namespace standin
