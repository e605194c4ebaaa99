#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/display/Event.h"
#include "runtime/net/Url.h"

namespace rt {
class Timer;
}

namespace urno {

class AdHost;
class VideoRewardsPlusAdxOnly;

// Looks up the interstitial networks (keys, ad unit ids, weights) on the
// maker's app server and sets them up on the mediator. Failures retry every
// 15 seconds while the game is active; an empty answer means none this run.
class VideoRewardIDAdxOnly {
public:
    VideoRewardIDAdxOnly(VideoRewardsPlusAdxOnly* mediator, AdHost* main);
    ~VideoRewardIDAdxOnly();

    // A retry held back while the game was suspended goes on.
    void _fukki();

    // The six values of one network for one platform ("ios", "and"):
    // key, zone, per, key_inter, zone_inter, per_inter; a missing name or
    // "undefined" is empty text.
    static std::array<std::string, 6> values(const rt::FormVariables& vars, const std::string& network,
                                             const std::string& platform);
    // Sets the networks up from an answer; false for one that is not a form.
    bool apply(const std::string& body);

    std::string url;
    std::unique_ptr<rt::Timer> timeout_timer; // 10 s, one-shot
    std::unique_ptr<rt::Timer> send_timer;    // 15 s, repeating
    int32_t chudanFlg = 0;

    nlohmann::json fields() const { return {{"url", url}, {"chudanFlg", chudanFlg}}; }

private:
    void send();
    void failed();
    VideoRewardsPlusAdxOnly* mediator_;
    AdHost* main_;
    uint64_t request_ = 0;
    rt::ListenerHandle timeoutH_, sendH_;
    std::shared_ptr<bool> alive_;
};

} // namespace urno
