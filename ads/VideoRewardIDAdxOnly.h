#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ads/AdLookup.h"
#include "runtime/display/Fields.h"
#include "runtime/net/Url.h"

namespace urno {

class AdHost;
class VideoRewardsPlusAdxOnly;

// Looks up the interstitial networks (keys, ad unit ids, weights) on the
// maker's app server and sets them up on the mediator. Failures retry every
// 15 seconds while the game is active; an empty answer means none this run.
class VideoRewardIDAdxOnly : public AdLookup {
public:
    VideoRewardIDAdxOnly(VideoRewardsPlusAdxOnly* mediator, AdHost* main);
    ~VideoRewardIDAdxOnly() override;

    // A retry held back while the game was suspended goes on.
    void _fukki();

    // The six values of one network for one platform ("ios", "and"):
    // key, zone, per, key_inter, zone_inter, per_inter; a missing name or
    // "undefined" is empty text.
    static std::array<std::string, 6> values(const rt::FormVariables& vars, const std::string& network,
                                             const std::string& platform);
    // Sets the networks up from an answer; false for one that is not a form.
    bool apply(const std::string& body);

    int32_t chudanFlg = 0;

    nlohmann::json fields() const {
        // Not printed: the mediator and main object it works for.
        URNO_NOT_PRINTED(mediator_, main_);
        return URNO_FIELDS(url, chudanFlg);
    }

private:
    void answered(const std::string& body) override;
    // Held back while the game is suspended, until _fukki.
    void failed() override;
    VideoRewardsPlusAdxOnly* mediator_;
    AdHost* main_;
};

}  // namespace urno
