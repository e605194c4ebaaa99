#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/display/Event.h"

namespace rt {
class Http;
class Runtime;
class Timer;
}  // namespace rt

namespace urno {

// A question to the maker's server, asked once at once and again every 15
// seconds while it fails: an error, or no answer within 10 seconds. Each
// request carries a fresh cache-busting query after `url`; what an answer
// ends is the kind's own business.
class AdLookup {
public:
    virtual ~AdLookup();

    std::string url;
    std::unique_ptr<rt::Timer> timeout_timer;  // 10 s, one-shot
    std::unique_ptr<rt::Timer> send_timer;     // 15 s, repeating

protected:
    // `join` comes between url and the query ("?" or "&"); answers are cut
    // off after maxBodyBytes.
    AdLookup(rt::Runtime& runtime, const char* join, size_t maxBodyBytes);

    void send();
    // An answer arrived (the timeout is off by now).
    virtual void answered(const std::string& body) = 0;
    // By default the request is dropped and asked again later.
    virtual void failed();
    // Cancels what is under way and stops the timeout.
    void dropRequest();
    void retryLater();

private:
    rt::Http& http_;
    const char* join_;
    size_t maxBodyBytes_;
    uint64_t request_ = 0;
    rt::ListenerHandle timeoutH_, sendH_;
    std::shared_ptr<bool> alive_;
};

}  // namespace urno
