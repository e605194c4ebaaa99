#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/display/Event.h"

namespace rt {
class DisplayObject;
class Runtime;
class DisplayObjectContainer;
class Value;
}  // namespace rt

class MyFileObject;  // the game's store (store/), in no namespace

namespace urno {

class Ad;
class AD_NG;
class Zengamen;
class Appjisha;
class VideoRewardsPlusAdxOnly;
class PushRegistrarIOS;
class InterLoadMC;

// Main's side of the ads and online services: the objects Main keeps, the
// interstitial pacing members and the group operations the services call
// back. Main derives from it and supplies the few facts below; the tests
// use a small root of their own.
class AdHost {
public:
    explicit AdHost(rt::Runtime& runtime) : runtime_(runtime) {}
    virtual ~AdHost();

    // The services the game runs on; the ads and the screens reach them here.
    rt::Runtime& runtime() const { return runtime_; }

    // ---- What the services need of the root ----
    struct Config {
        std::string domain;  // app server host[:port]
        int32_t appID = 63;
        std::string vNo = "2.1.0";
        std::string click_host_marker;  // links of the ad network inside the full-screen pages
        int32_t stageWidth = 640, stageHeight = 960;
        int32_t displayWidth = 640, displaynHeight = 960;
    };
    virtual Config adConfig() const = 0;
    // The root's own display container (Main itself).
    virtual rt::DisplayObjectContainer& adRootClip() = 0;
    virtual int32_t adChudanFlg() const = 0;              // Main.chudanFlg
    virtual double adTotalMakeMoney() const = 0;          // all gold ever earned
    virtual std::shared_ptr<MyFileObject> adStore() = 0;  // the store "urno"
    // The letterbox bands, when they exist (top: 1, bottom: 0).
    virtual std::shared_ptr<rt::DisplayObject> adBlackBand(int top) { return nullptr; }
    // Freeze and wake the game as a deactivation and an activation do.
    virtual void _chudan() = 0;
    virtual void _active() = 0;

    // ---- The objects (made at start-up) ----
    std::shared_ptr<Zengamen> ad_zengamen;
    std::shared_ptr<Ad> ad_600_500, ad_300_250, ad_fotter;
    std::shared_ptr<AD_NG> adNG;
    VideoRewardsPlusAdxOnly* videoRewards = nullptr;
    std::shared_ptr<PushRegistrarIOS> pushRegistrarIOS;
    std::shared_ptr<Appjisha> ad_appJisha;

    // ---- Interstitial pacing ----
    int32_t inter_dips_sec = 120;  // seconds that must pass (strictly more)
    int32_t inter_disp_cnt_max = 0;
    std::string inter_joken_or_and = "and";
    double MINASI_HAMARI = 900000;  // 15 minutes of play: engaged
    double interTimeNum = 0;        // play time in ms, saved as interTimeNum
    double kidouTime = 0;           // wall clock where the current stretch began
    std::shared_ptr<InterLoadMC> interLoadMC;
    int32_t cmStat = 0, cmCnt = 0;

    // ---- Group operations ----
    void ad_chudan_all();
    void ad_active_all();
    void call_zengamen_ok();
    void call_zengamen_ng();
    void call_zengamen_stop(int32_t flg);
    void call_appJisha_start();
    void call_appJisha_stop(int32_t flg);

    // The interstitial opportunity: the lead-in starts when the player is
    // engaged, an interstitial is loaded and one is due.
    bool interLoadPlay();
    bool checkInterConditions();
    void timeUpdate(int32_t _noUpdate = 0);
    void cm_loop();
    // The lead-in clip reached its end and took itself off.
    void interLoadFinished();

    // ---- Helpers for Main's own steps ----
    // At launch, once the state is loaded: the pacing clock starts;
    // interTimeNum is read (a value that is not a number is stored as 0 and
    // flushed).
    void startInterClock();
    // A scene switch, a return after a long absence: an overlay that is up
    // is stopped and its frame moved off to x -3000.
    void shutAdOverlays();
    // Either overlay is up.
    bool fullScreenAdUp() const;

    // The pacing members and the objects' fields, for `print main`.
    nlohmann::json adFields() const;

private:
    rt::Runtime& runtime_;
    rt::ListenerHandle cmLoopHandle_;
};

}  // namespace urno
