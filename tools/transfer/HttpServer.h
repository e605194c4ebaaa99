#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/transfer/RateLimiter.h"
#include "tools/transfer/TransferService.h"

namespace transfer {

struct ServerConfig {
    std::string listen = "127.0.0.1";
    int port = 0;
    size_t maxBody = size_t(4) << 20;
    int workers = 4;
    int ratePerMinute = 30;
    std::string allowOrigin = "*";
    // A request that has not arrived whole by then is dropped.
    int readTimeoutMs = 15000;
};

// The service's HTTP/1.1 front: one thread reads requests and writes answers
// on non-blocking sockets (poll), so a slow client holds no worker; the
// workers, each with its own storage connection, do the hashing and the
// statements. Every answer closes its connection.
class HttpServer {
public:
    using StoreFactory = std::function<std::unique_ptr<TransferStore>()>;
    HttpServer(ServerConfig config, TransferService service, StoreFactory stores, FILE* log);
    ~HttpServer();

    // Binds and opens the workers' connections; false (with *why) if not.
    bool start(std::string* why);
    int port() const { return port_; }
    // Serves until stop() (from a signal handler too).
    void run();
    void stop();

private:
    struct Job {
        int fd;
        std::string peer;
        std::string method, path;
        std::string body;
        Response response;
        double began;
    };
    void work(TransferStore& store);
    std::string answerBytes(const Response& r) const;
    void logLine(const Job& j) const;

    ServerConfig config_;
    TransferService service_;
    StoreFactory factory_;
    FILE* log_;
    RateLimiter limiter_;
    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::vector<std::unique_ptr<TransferStore>> stores_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Job> jobs_;
    std::deque<Job> done_;
};

}  // namespace transfer
