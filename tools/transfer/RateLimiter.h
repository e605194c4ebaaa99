#pragma once
#include <map>
#include <mutex>
#include <string>

namespace transfer {

// Requests per client address: a bucket of `perMinute` requests that fills
// again at that rate. A guesser gets no further than the lock allows anyway;
// this keeps one address from taking every worker.
class RateLimiter {
public:
    explicit RateLimiter(int perMinute) : perMinute_(perMinute) {}
    // 0 when the request may go, else the seconds until it may.
    int take(const std::string& address, double nowSeconds);

private:
    struct Bucket {
        double tokens;
        double at;
    };
    int perMinute_;
    std::mutex mutex_;
    std::map<std::string, Bucket> buckets_;
};

}  // namespace transfer
