#include "tools/transfer/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace transfer {

int RateLimiter::take(const std::string& address, double now) {
    if (perMinute_ <= 0) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    double rate = perMinute_ / 60.0;
    auto [it, fresh] = buckets_.try_emplace(address, Bucket{double(perMinute_), now});
    Bucket& b = it->second;
    b.tokens = std::min<double>(perMinute_, b.tokens + (now - b.at) * rate);
    b.at = now;
    if (b.tokens >= 1) {
        b.tokens -= 1;
        // Full buckets say nothing: forget them now and then, so the map
        // stays as small as the set of busy addresses.
        if (buckets_.size() > 4096)
            std::erase_if(buckets_,
                          [&](const auto& e) { return e.second.tokens + (now - e.second.at) * rate >= perMinute_; });
        return 0;
    }
    return static_cast<int>(std::ceil((1 - b.tokens) / rate));
}

}  // namespace transfer
