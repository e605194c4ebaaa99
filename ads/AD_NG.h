#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/display/Event.h"

namespace rt {
class Timer;
}

class MyFileObject; // the game's store (store/), in no namespace

namespace urno {

class AdHost;

// Fetches the NG list: fragments of addresses that a banner's web view may
// follow by itself instead of sending them to the browser. Kept in the store
// "ng_ad_string" (never flushed, so each run starts with none) until the
// first answer; failures retry every 15 seconds.
class AD_NG {
public:
    AD_NG(const std::string& domain, AdHost* main);
    ~AD_NG();

    std::vector<std::string> get_ng_list() const;

    std::string url;
    std::unique_ptr<rt::Timer> timeout_timer; // 10 s, one-shot
    std::unique_ptr<rt::Timer> send_timer;    // 15 s, repeating
    std::shared_ptr<MyFileObject> so;

    nlohmann::json fields() const;

private:
    void send();
    void failed();
    uint64_t request_ = 0;
    rt::ListenerHandle timeoutH_, sendH_;
    std::shared_ptr<bool> alive_;
};

} // namespace urno
