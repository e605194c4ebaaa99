/*
 * Runs the game's interstitial ads from set-up to close. create() starts the unit lookup, whose
 * answer comes back through createAdmob and createAdx into createNetwork, which loads the ads. On
 * a scene change sceneChangeInterDisp checks that an ad is due, and playAd_Inter shows the first
 * loaded one in the drawn order. _videoStart then freezes the game, and the ad's CLOSED event
 * leads through onInterClosed to a reload and _videoEnd. _isVideoPlaying spans show to close and
 * keeps a second ad from starting.
 */
#include "ads/VideoRewardsPlusAdxOnly.h"

#include "ads/AdAppJisha.h"
#include "ads/AdHost.h"
#include "ads/AdRules.h"
#include "ads/AdZengamen.h"
#include "ads/Appjisha.h"
#include "ads/VideoRewardIDAdxOnly.h"
#include "ads/Zengamen.h"
#include "runtime/adext/AdExtension.h"
#include "runtime/app/Application.h"
#include "runtime/app/Random.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Timer.h"
#include "runtime/display/Fields.h"

namespace urno {

namespace {
// The static lives inside the function, so it is made on first use; getInstance and resetInstance
// share it.
std::unique_ptr<VideoRewardsPlusAdxOnly>& slot() {
    static std::unique_ptr<VideoRewardsPlusAdxOnly> m;
    return m;
}
}  // namespace

VideoRewardsPlusAdxOnly* VideoRewardsPlusAdxOnly::getInstance(rt::Runtime& runtime) {
    auto& s = slot();
    // The runtime passed in counts only when the mediator is made; later calls ignore it until
    // resetInstance() has run.
    if (!s) s.reset(new VideoRewardsPlusAdxOnly(runtime));
    return s.get();
}

void VideoRewardsPlusAdxOnly::resetInstance() {
    slot().reset();
}

VideoRewardsPlusAdxOnly::VideoRewardsPlusAdxOnly(rt::Runtime& runtime) : runtime_(runtime) {
    // The waiting time counts from here, so a mediator just made does not see its time condition
    // as already met.
    last_inter_sec = nowSec();
}

int32_t VideoRewardsPlusAdxOnly::nowSec() const {
    return AdRules::wholeSeconds(runtime_.application().wallMs());
}

nlohmann::json VideoRewardsPlusAdxOnly::fields() const {
    // Not printed: what it works for and with (main, the runtime, the NG list, the four players), the viewed callback
    // and listener handles.
    URNO_NOT_PRINTED(main, runtime_, videoNG, admobVideo_inter, adxVideo_inter, admobVideo, adxVideo,
                     onAdViewedFunction, handles_);
    nlohmann::json pool = nlohmann::json::array();
    for (int32_t n : isPlayPriority_inter.entries) pool.push_back(n);
    nlohmann::json left = nlohmann::json::array();
    // Slot 0 is left out because network numbers start at 1.
    for (int32_t n = 1; n <= 5; ++n) left.push_back(isPlayPriority_inter.left[static_cast<size_t>(n)]);
    nlohmann::json j =
        URNO_FIELDS(priority_admob_per_inter, priority_adx_per_inter, admob_zone_inter, adx_zone_inter, admob_zone,
                    adx_zone, isAdmobCreated, isAdxCreated, isAdmobCreated_inter, isAdxCreated_inter, fukki_no_ad,
                    auto_active_ng, videoLeftFlg, inter_disp_cnt_now, last_inter_sec);
    j["isPlayPriority_inter"] = pool;
    j["isPlayPriority_inter_left"] = left;
    j["isVideoPlaying"] = _isVideoPlaying;
    return j;
}

void VideoRewardsPlusAdxOnly::create(AdHost* m) {
    // Set before the lookup is made, since the lookup's constructor already sends its request and
    // its answer calls back into this object.
    main = m;
    videoNG = std::make_shared<VideoRewardIDAdxOnly>(this, m);
}

void VideoRewardsPlusAdxOnly::createAdmob(const std::string& k, const std::string& z, const std::string& p,
                                          const std::string& ki, const std::string& zi, const std::string& pi) {
    createNetwork(true, k, z, p, ki, zi, pi);
}

void VideoRewardsPlusAdxOnly::createAdx(const std::string& k, const std::string& z, const std::string& p,
                                        const std::string& ki, const std::string& zi, const std::string& pi) {
    createNetwork(false, k, z, p, ki, zi, pi);
}

void VideoRewardsPlusAdxOnly::createNetwork(bool admob, const std::string& key, const std::string& zone,
                                            const std::string&, const std::string& key_inter,
                                            const std::string& zone_inter, const std::string& percent_inter) {
    // These references choose one network's members once, so everything below serves AdMob and adx
    // alike.
    bool& created = admob ? isAdmobCreated : isAdxCreated;
    bool& createdInter = admob ? isAdmobCreated_inter : isAdxCreated_inter;
    std::string& zoneField = admob ? admob_zone : adx_zone;
    std::string& zoneInter = admob ? admob_zone_inter : adx_zone_inter;
    int32_t& weight = admob ? priority_admob_per_inter : priority_adx_per_inter;
    auto& video = admob ? admobVideo : adxVideo;
    auto& inter = admob ? admobVideo_inter : adxVideo_inter;
    // Only the rewarded half sets this flag. A network that has just an interstitial key therefore
    // passes here on a second answer and reuses the ad object it already has.
    if (created) return;
    // A network without keys is left untouched: its weight stays -1 and its flags stay false.
    if (key.empty() && key_inter.empty()) return;
    if (!key.empty()) zoneField = zone;
    if (!key_inter.empty()) {
        weight = AdRules::weightOf(percent_inter);
        zoneInter = zone_inter;
    }
    rt::AdExtension& ext = runtime_.adExtension();
    if (!key.empty()) {
        try {
            if (rt::AdExtension::isSupported()) {
                handles_.push_back(ext.errors().addEventListener(rt::AdEvent::FAILED, [](rt::Event&) {}));
                ext.initialize(key);
            }
            if (ext.isRewardedVideoSupported()) {
                video = rt::RewardedVideoAd::create(runtime_);
                // The game shows no rewarded video; its reports change nothing.
                video->load(zoneField, rt::AdRequest::defaultRequest());
            }
            // Reached without an exception even where rewarded video is not supported, so the flag
            // says that set-up ran, not that an ad object exists.
            created = true;
        } catch (const std::exception&) {
            created = false;
        }
    }
    if (!key_inter.empty()) {
        try {
            if (rt::AdExtension::isSupported()) {
                handles_.push_back(ext.errors().addEventListener(rt::AdEvent::FAILED, [](rt::Event&) {}));
                ext.initialize(key_inter);
            }
            if (ext.isInterstitialSupported()) {
                // One ad object serves the whole run. Listening again on a repeated set-up would
                // run onInterClosed twice for each close.
                if (!inter) {
                    inter = rt::InterstitialAd::create(runtime_);
                    listenInter(inter);
                }
                inter->setAdUnitId(zoneInter);
                inter->load(rt::AdRequest::defaultRequest());
            }
            // Also true where interstitials are not supported and inter is still null, which is
            // why the users of this flag test the pointer as well.
            createdInter = true;
        } catch (const std::exception&) {
            createdInter = false;
        }
    }
}

void VideoRewardsPlusAdxOnly::listenInter(const std::shared_ptr<rt::InterstitialAd>& ad) {
    // The listener captures a plain pointer, so it does not share ownership of the ad it is
    // attached to; the member admobVideo_inter or adxVideo_inter keeps the ad alive.
    rt::InterstitialAd* raw = ad.get();
    // Loaded, a failed load and opened change nothing: a failed network stays
    // unavailable for the run.
    handles_.push_back(ad->addEventListener(rt::AdEvent::CLOSED, [this, raw](rt::Event&) { onInterClosed(raw); }));
    // Noted only when the runtime version begins with "AND"; _videoEnd then leaves out its
    // _active() call once.
    handles_.push_back(ad->addEventListener(rt::AdEvent::LEFT_APPLICATION, [this](rt::Event&) {
        if (runtime_.application().device().runtimeVersion.rfind("AND", 0) == 0) videoLeftFlg = true;
    }));
}

void VideoRewardsPlusAdxOnly::onInterClosed(rt::InterstitialAd* ad) {
    if (onAdViewedFunction) {
        // The callback is moved out and the member emptied before the call, so it runs once and a
        // new callback set during the call is not wiped afterwards.
        auto fn = std::move(onAdViewedFunction);
        onAdViewedFunction = nullptr;
        fn(false);
    }
    // Loads the next ad straight away. An exception is swallowed because the lines below must
    // still run, or the game would stay frozen and no further ad could play.
    try {
        ad->load(rt::AdRequest::defaultRequest());
    } catch (const std::exception&) {
    }
    _isVideoPlaying = false;
    _videoEnd();
}

bool VideoRewardsPlusAdxOnly::isAdAvailable_Inter() const {
    return (admobVideo_inter && isAdmobCreated_inter && admobVideo_inter->isLoaded()) ||
           (adxVideo_inter && isAdxCreated_inter && adxVideo_inter->isLoaded());
}

// The time must be exceeded, not just reached: with inter_dips_sec at 120, 120 elapsed seconds
// give false and 121 give true. The count needs only to reach its limit. "and" asks for both
// conditions, any other text for either one. Without main the count limit is 0 and the time is 120
// seconds, so time alone decides as long as the count is not negative.
bool VideoRewardsPlusAdxOnly::isAdTiming_Inter() const {
    int32_t elapsed = nowSec() - last_inter_sec;
    int32_t dipsSec = main ? main->inter_dips_sec : 120;
    int32_t cntMax = main ? main->inter_disp_cnt_max : 0;
    bool time = elapsed > dipsSec;
    bool count = inter_disp_cnt_now >= cntMax;
    if (!main || main->inter_joken_or_and == "and") return time && count;
    return time || count;
}

// The index is the network number, so 4 is AdMob and 5 is adx; slot 0 only pads. Networks 1 to 3
// hold a fixed -1, the same value the two served ones have before set-up.
std::array<int32_t, 6> VideoRewardsPlusAdxOnly::interWeights() const {
    return {0, -1, -1, -1, priority_admob_per_inter, priority_adx_per_inter};
}

std::vector<int32_t> VideoRewardsPlusAdxOnly::interOrder() {
    return AdRules::interOrder(isPlayPriority_inter, interWeights(), [] { return rt::sideRandom(); });
}

// Returns true only once an ad has accepted show(). False means that one is already playing, or
// that no network in the order was set up, loaded and willing to show; the game is not frozen in
// that case.
bool VideoRewardsPlusAdxOnly::playAd_Inter(std::function<void(bool)> onAdViewed) {
    if (_isVideoPlaying) return false;
    for (int32_t n : interOrder()) {
        std::shared_ptr<rt::InterstitialAd> ad;
        if (n == 4 && isAdmobCreated_inter) ad = admobVideo_inter;
        if (n == 5 && isAdxCreated_inter) ad = adxVideo_inter;
        // A network that is still loading is passed over, not waited for.
        if (!ad || !ad->isLoaded()) continue;
        _isVideoPlaying = true;
        onAdViewedFunction = std::move(onAdViewed);
        if (!ad->show()) {
            _isVideoPlaying = false;
            continue;
        }
        _videoStart();
        return true;
    }
    return false;
}

void VideoRewardsPlusAdxOnly::sceneChangeInterDisp() {
    if ((main && main->adChudanFlg() == 1) || _isVideoPlaying) return;
    if (!isAdTiming_Inter()) return;
    if (runtime_.application().device().os.find("Windows") != std::string::npos) {
        // No ads on a desktop build: the freeze and the clock go on as if one
        // had been shown and closed at once.
        _videoStart();
        inter_fin(false);
        _videoEnd();
        return;
    }
    if (playAd_Inter([this](bool endview) { inter_fin(endview); })) {
        // Counted from the showing for now; inter_fin sets both values again when the ad closes,
        // so the next wait runs from the close.
        last_inter_sec = nowSec();
        inter_disp_cnt_now = 0;
    }
}

// The flag is ignored: a closed ad restarts the wait and the count whatever was reported.
void VideoRewardsPlusAdxOnly::inter_fin(bool) {
    last_inter_sec = nowSec();
    inter_disp_cnt_now = 0;
}

// Both flags are raised before anything is stopped. A running full-screen ad is stopped first,
// then the ad_appJisha one, whose web view is deleted even when it was not running; main's
// _chudan() comes last.
void VideoRewardsPlusAdxOnly::_videoStart() {
    fukki_no_ad = 1;
    auto_active_ng = 1;
    if (main) {
        if (main->ad_zengamen && main->ad_zengamen->adZengamen && main->ad_zengamen->adZengamen->StartFlg == 1)
            main->ad_zengamen->call_zengamen_stop(0);
        if (main->ad_appJisha && main->ad_appJisha->adZengamen) {
            if (main->ad_appJisha->adZengamen->StartFlg == 1) main->ad_appJisha->call_stop(0);
            main->ad_appJisha->adZengamen->_deleteWebView();
        }
        main->_chudan();
    }
}

// Undoes _videoStart. After an ad that took the player out of the application, _active() is not
// called here, and the flag is cleared so that the next close calls it again.
void VideoRewardsPlusAdxOnly::_videoEnd() {
    fukki_no_ad = 0;
    auto_active_ng = 0;
    if (!videoLeftFlg && main) main->_active();
    videoLeftFlg = false;
}

}  // namespace urno
