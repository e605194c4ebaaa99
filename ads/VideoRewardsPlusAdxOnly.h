#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdRules.h"
#include "runtime/display/Event.h"

namespace rt {
class InterstitialAd;
class RewardedVideoAd;
class Runtime;
}  // namespace rt

namespace urno {

class AdHost;
class VideoRewardIDAdxOnly;

// The interstitial mediator: sets up the networks the unit lookup names,
// keeps their interstitials loaded, draws one by weight when one is due and
// freezes the game while it is on screen. Of the five networks only AdMob
// (4) and adx (5, served through the AdMob platform) are served here.
class VideoRewardsPlusAdxOnly {
public:
    // The one mediator; the first call makes it on `runtime`'s clock.
    static VideoRewardsPlusAdxOnly* getInstance(rt::Runtime& runtime);
    // Forgets the mediator (tests, a new run).
    static void resetInstance();

    void create(AdHost* main);

    void createVungle(const std::string&, const std::string&, const std::string&, const std::string&,
                      const std::string&, const std::string&) {}
    void createMaio(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&) {}
    void createNend(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&) {}
    void createAdmob(const std::string& _key, const std::string& _zoneID, const std::string& _percent,
                     const std::string& _key_inter, const std::string& _zoneID_inter,
                     const std::string& _percent_inter);
    void createAdx(const std::string& _key, const std::string& _zoneID, const std::string& _percent,
                   const std::string& _key_inter, const std::string& _zoneID_inter, const std::string& _percent_inter);

    bool isAdAvailable_Inter() const;
    bool isAdTiming_Inter() const;
    bool playAd_Inter(std::function<void(bool)> onAdViewed);
    void sceneChangeInterDisp();
    void inter_fin(bool endview);
    bool isVideoPlaying() const { return _isVideoPlaying; }
    void _videoStart();
    void _videoEnd();

    // The draw order of one attempt (network numbers), for the tests.
    std::vector<int32_t> interOrder();
    std::array<int32_t, 6> interWeights() const;

    AdHost* main = nullptr;
    std::shared_ptr<VideoRewardIDAdxOnly> videoNG;
    int32_t priority_admob_per_inter = -1, priority_adx_per_inter = -1;
    std::string admob_zone_inter, adx_zone_inter;
    std::string admob_zone, adx_zone;
    std::shared_ptr<rt::InterstitialAd> admobVideo_inter, adxVideo_inter;
    std::shared_ptr<rt::RewardedVideoAd> admobVideo, adxVideo;
    bool isAdmobCreated = false, isAdxCreated = false;
    bool isAdmobCreated_inter = false, isAdxCreated_inter = false;
    AdRules::InterPool isPlayPriority_inter;
    bool _isVideoPlaying = false;
    int32_t fukki_no_ad = 0;
    int32_t auto_active_ng = 0;
    bool videoLeftFlg = false;
    int32_t inter_disp_cnt_now = 0;
    int32_t last_inter_sec = 0;
    std::function<void(bool)> onAdViewedFunction;

    nlohmann::json fields() const;

private:
    explicit VideoRewardsPlusAdxOnly(rt::Runtime& runtime);
    int32_t nowSec() const;
    rt::Runtime& runtime_;
    // One network's setup; `admob` picks the members.
    void createNetwork(bool admob, const std::string& key, const std::string& zone, const std::string& percent,
                       const std::string& key_inter, const std::string& zone_inter, const std::string& percent_inter);
    void listenInter(const std::shared_ptr<rt::InterstitialAd>& ad);
    void onInterClosed(rt::InterstitialAd* ad);
    std::vector<rt::ListenerHandle> handles_;
};

}  // namespace urno
