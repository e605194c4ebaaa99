/*
 * Coordinates the ads around the game: pauses and wakes the banners as overlays come and go,
 * counts play time and runs the lead-in to an interstitial. The overlay callbacks end in
 * ad_chudan_all() or ad_active_all(). interLoadPlay() checks the conditions, puts up the lead-in
 * clip and registers cm_loop(), which moves cmStat from 0 to 3 frame by frame and asks
 * videoRewards for the interstitial on the way. startInterClock() has to run before timeUpdate(),
 * as the two share kidouTime.
 */
#include "ads/AdHost.h"

#include "ads/AD_NG.h"
#include "ads/Ad.h"
#include "ads/AdAppJisha.h"
#include "ads/AdZengamen.h"
#include "ads/Appjisha.h"
#include "ads/InterLoadMC.h"
#include "ads/PushRegistrarIOS.h"
#include "ads/VideoRewardIDAdxOnly.h"
#include "ads/VideoRewardsPlusAdxOnly.h"
#include "ads/Zengamen.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "store/MyFileObject.h"
#include "store/SharedKeys.h"

namespace urno {

AdHost::~AdHost() {
    // The frame callback captures this, so it must not outlive the host.
    cmLoopHandle_.remove();
}

void AdHost::ad_chudan_all() {
    for (auto* ad : {ad_600_500.get(), ad_300_250.get(), ad_fotter.get()})
        if (ad) ad->_chudan();
}

bool AdHost::fullScreenAdUp() const {
    return (ad_zengamen && ad_zengamen->adZengamen && ad_zengamen->adZengamen->StartFlg == 1) ||
           (ad_appJisha && ad_appJisha->adZengamen && ad_appJisha->adZengamen->StartFlg == 1);
}

void AdHost::ad_active_all() {
    // An overlay must have cleared its StartFlg before this is called, or the banners stay paused.
    if (fullScreenAdUp()) return;
    for (auto* ad : {ad_600_500.get(), ad_300_250.get(), ad_fotter.get()})
        if (ad) ad->_onActive();
}

void AdHost::call_zengamen_ok() {
    ad_chudan_all();
}
void AdHost::call_zengamen_ng() {
    ad_active_all();
}
void AdHost::call_zengamen_stop(int32_t) {
    ad_active_all();
}
void AdHost::call_appJisha_start() {
    ad_chudan_all();
}
void AdHost::call_appJisha_stop(int32_t) {
    ad_active_all();
}

bool AdHost::checkInterConditions() {
    // Brings the current stretch in first: 890000 ms saved plus 12000 ms since kidouTime makes
    // 902000, which passes the default 900000. Short of that, earnings above 1000 suffice.
    timeUpdate();
    if (interTimeNum >= MINASI_HAMARI) return true;
    return adTotalMakeMoney() > 1000;
}

// A positive _noUpdate only moves the mark, leaving the time since the last one uncounted.
// Otherwise the stretch is added and the mark moved with it, so that no stretch is counted twice.
void AdHost::timeUpdate(int32_t _noUpdate) {
    double now = runtime_.application().wallMs();
    if (_noUpdate > 0) {
        kidouTime = now;
        return;
    }
    interTimeNum += now - kidouTime;
    kidouTime = now;
    if (auto so = adStore()) so->data.set(SaveKey::interTimeNum, interTimeNum);  // the next flush keeps it
}

void AdHost::startInterClock() {
    // Set even without a store: with the mark still at 0, the first timeUpdate() would add the
    // whole wall-clock value.
    kidouTime = runtime_.application().wallMs();
    auto so = adStore();
    if (!so) return;
    rt::Value v = so->data.get(SaveKey::interTimeNum);
    if (!v.isNumber()) {
        interTimeNum = 0;
        so->data.set(SaveKey::interTimeNum, 0);
        so->flush();
    } else {
        interTimeNum = v.asNumber();
    }
}

bool AdHost::interLoadPlay() {
    // All three are asked, in this order, whatever the first answers.
    bool engaged = checkInterConditions();
    bool stock = videoRewards && videoRewards->isAdAvailable_Inter();
    bool due = videoRewards && videoRewards->isAdTiming_Inter();
    if (!engaged || !stock || !due) return false;
    rt::DisplayObjectContainer& root = adRootClip();
    if (!interLoadMC) {
        interLoadMC = std::make_shared<InterLoadMC>(this);
        root.addChild(interLoadMC);
    } else if (!interLoadMC->parent()) {
        root.addChild(interLoadMC);
    }
    interLoadMC->gotoAndPlay(2);
    auto top = adBlackBand(1), bottom = adBlackBand(0);
    // A clip just added lies on top of the root's children, so the bands are raised above it
    // again.
    if (top && top->parent() == &root) root.setChildIndex(top, root.numChildren() - 1);
    if (bottom && bottom->parent() == &root) root.setChildIndex(bottom, root.numChildren() - 1);
    cmStat = 0;
    cmCnt = 0;
    // A loop that is still registered is reused, so cmCnt isn't advanced twice a frame.
    if (!cmLoopHandle_.active()) cmLoopHandle_ = runtime_.application().addEnterFrame([this] { cm_loop(); });
    return true;
}

// Stage 0 waits for the clip to reach frame 10, then holds it at 11. Stage 1 counts 20 calls,
// stage 2 asks for the interstitial, and stage 3 allows up to 20 more calls for it to start before
// the clip plays on. A playing video freezes both the count and the clip.
void AdHost::cm_loop() {
    if (adChudanFlg() == 1) return;
    auto clip = interLoadMC;
    if (!clip) {
        cmLoopHandle_.remove();
        return;
    }
    auto hold = [&] {
        if (clip->currentFrame() != 11)
            clip->gotoAndStop(11);
        else
            clip->stop();
    };
    auto finish = [&] {
        cmStat = 0;
        cmCnt = 0;
        clip->play();
        cmLoopHandle_.remove();
    };
    if (cmStat == 0) {
        int f = clip->currentFrame();
        if (f < 10) return;
        // The clip is already past frame 10, so there is no hold and no interstitial request this
        // time.
        if (f > 10) {
            finish();
            return;
        }
        clip->gotoAndStop(11);
        cmStat = 1;
        cmCnt = 0;
    }
    if (videoRewards && videoRewards->isVideoPlaying()) {
        hold();
        return;
    }
    if (cmStat == 1) {
        cmCnt += 1;
        if (cmCnt < 20) return;  // 24 / 1.2 frames
        cmStat = 2;
    }
    if (cmStat == 2) {
        // Advanced before the call so that the request is made once.
        cmStat = 3;
        cmCnt = 0;
        if (videoRewards) videoRewards->sceneChangeInterDisp();
        hold();
        return;
    }
    if (cmStat == 3) {
        cmCnt += 1;
        if (cmCnt < 20) return;
    }
    finish();
}

void AdHost::interLoadFinished() {
    // The clip is still running its own last frame: let it go afterwards.
    if (interLoadMC) runtime_.application().post([keep = std::move(interLoadMC)] {});
    // With the member empty, the next interLoadPlay() builds a new clip.
    interLoadMC = nullptr;
}

void AdHost::shutAdOverlays() {
    if (ad_zengamen && ad_zengamen->adZengamen && ad_zengamen->adZengamen->StartFlg == 1) {
        ad_zengamen->adZengamen->_stop();
        ad_zengamen->x = -3000;
    }
    if (ad_appJisha && ad_appJisha->adZengamen && ad_appJisha->adZengamen->StartFlg == 1) {
        ad_appJisha->adZengamen->_stop();
        ad_appJisha->x = -3000;
    }
}

nlohmann::json AdHost::adFields() const {
    nlohmann::json j = {{"inter_dips_sec", inter_dips_sec},
                        {"inter_disp_cnt_max", inter_disp_cnt_max},
                        {"inter_joken_or_and", inter_joken_or_and},
                        {"MINASI_HAMARI", MINASI_HAMARI},
                        {"interTimeNum", interTimeNum},
                        {"kidouTime", kidouTime},
                        {"cmStat", cmStat},
                        {"cmCnt", cmCnt},
                        {"interLoadMC", interLoadMC != nullptr}};
    if (ad_600_500) j["ad_600_500"] = ad_600_500->fields();
    if (ad_300_250) j["ad_300_250"] = ad_300_250->fields();
    if (ad_fotter) j["ad_fotter"] = ad_fotter->fields();
    if (adNG) j["adNG"] = adNG->fields();
    if (ad_zengamen) j["ad_zengamen"] = ad_zengamen->fields();
    if (ad_appJisha) j["ad_appJisha"] = ad_appJisha->fields();
    if (videoRewards) j["videoRewards"] = videoRewards->fields();
    if (pushRegistrarIOS) j["pushRegistrarIOS"] = pushRegistrarIOS->fields();
    return j;
}

}  // namespace urno
