#pragma once
#include <array>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ads/AdHost.h"
#include "core/GameState.h"
#include "core/MainHost.h"
#include "core/Scene.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/value/Value.h"
#include "sound/SoundHost.h"

class MyFileObject;

namespace urno {

class SoundMaster;

// The root of everything shown and the one owner of the game's state. The
// runtime makes it once; it opens the store, sizes the display, makes the
// long-lived services, loads or initialises the state and then shows one
// screen at a time, driven by one per-frame tick. The economy and the saved
// state are GameState's fields and operations (money, souchiNumArray,
// addMoney, culcFloorMps, ...), which Main inherits.
class Main : public rt::MovieClip, public GameState, public AdHost, public SoundHost {
public:
    static Main* getInstance();

    // What the runtime does at launch: makes the one Main, puts it on the
    // stage and runs init(). `host` makes the screens and tells of the
    // offline payments; Main keeps it as long as it lives.
    static std::shared_ptr<Main> launch(rt::Runtime& runtime, std::unique_ptr<MainHost> host);

    // Registers the instance; init() does the rest, once Main stands on the stage.
    Main(rt::Runtime& runtime, std::unique_ptr<MainHost> host);
    ~Main() override;
    void init();

    // ---- Settings (fixed at build time; the runner may override) ----
    std::string domain;
    int32_t appID = 63;
    std::string appName = "urno";
    std::string vNo = "2.1.0";
    std::string push_app_id = "qx-urno";
    std::string push_client_id = "1";
    std::string push_domain;
    std::string web_host;
    std::array<std::string, 5> crossPromotion;
    std::string click_host_marker;

    // ---- Display geometry (stage units) ----
    int32_t stageWidth = 640, stageHeight = 960;
    int32_t displayWidth = 640, displaynHeight = 960;
    int32_t stdX = 0, stdY = 0;

    // ---- Screens and lifecycle ----
    std::shared_ptr<Scene> gameScene, shopScene, dataScene;
    int32_t chudanFlg = 0;
    int32_t fps = 24;
    int32_t fpsCnt = 0, fpsCheckTime = 0, fpsOkFlg = 0;
    int32_t infoDialogFlg = 0;
    int32_t opPlayFlg = 0;
    int32_t soundNg = 0;
    int32_t mainSoundFlg = 0;
    int32_t blackMCAddFlg = 0;
    std::shared_ptr<rt::Shape> blackTopMC, blackBottomMC;

    // ---- Services ----
    std::shared_ptr<::MyFileObject> so;
    std::shared_ptr<SoundMaster> soundMaster;
    // The store's data tree (so->data).
    rt::Value& data();

    // ---- Screens ----
    void toGame();
    void toShop();
    void toData();
    // The current screen, whichever it is.
    std::shared_ptr<Scene> currentScene() const;

    // ---- Sound, links ----
    void setMainSound(int32_t n);    // 0 silence, 1..4 tracks, 99 restart the selected one
    void changeSetSound(int32_t n);  // 1 mute, 0 unmute; saved
    void _review();
    void openCrossPromotion(int32_t slot);
    // Plays a named sound effect if the catalogue exists (screens use it).
    void playSE(const std::string& name);
    void stopSE(const std::string& name);

    // ---- Suspend and resume ----
    void _chudan() override;  // on behalf of the interstitial mediator
    void _active() override;
    void blackObiDisplay();
    // The banners' group operations, the interstitial pacing and the
    // full-screen pages' callbacks are AdHost's (ad_chudan_all,
    // ad_active_all, call_zengamen_ok, interLoadPlay, ...).

    // ---- Saved-state operations (write the keys, then flush) ----
    void saveData();
    void saveFloorOpenFlg();
    void savefloorLv();
    void saveFloorItemBuyFlg();
    void saveMainItemBuyFlg();
    void saveFloorItemCheckFlg();
    void saveMainItemCheckFlg();
    void saveLastFeverTime();
    void saveFeverInfoFlg();
    void addFeverTimeNum();
    void addfeverTotalMoney(double amount);
    void culcTimeMoney();
    void startGame();
    bool flush();

    // What the ads and online services need of the root.
    Config adConfig() const override;
    rt::DisplayObjectContainer& adRootClip() override { return *this; }
    int32_t adChudanFlg() const override { return chudanFlg; }
    double adTotalMakeMoney() const override { return totalMakeMoney; }
    std::shared_ptr<::MyFileObject> adStore() override { return so; }
    std::shared_ptr<rt::DisplayObject> adBlackBand(int top) override;

    // What the sound engine needs of the root.
    int32_t soundChudanFlg() const override { return chudanFlg; }
    bool soundNgSaved() const override;
    double soundWallMs() const override;
    rt::ListenerHandle addSoundFrameListener(std::function<void()> step) override;
    rt::Audio& soundAudio() override;

    std::string className() const override { return "Main"; }
    nlohmann::json fields() const override;

    // The display geometry rule, on its own (W x H device pixels).
    struct Geometry {
        int32_t displayWidth, displaynHeight, stdX, stdY;
    };
    static Geometry computeGeometry(int w, int h, const std::string& os);

private:
    // Launch, in order.
    void readBuildSettings();
    void listenToApplication();
    void placeDisplay();
    void makeAdFrames();
    void makeSound();
    void startServices();
    void makeCrossPromotion();

    void play_loop();
    void sceneDel();
    void showScene(std::shared_ptr<Scene> s, std::shared_ptr<Scene>& slot);
    void startFpsCheck();
    void fpsCheck();
    void fpsPassed();
    void _onDeactivateHandler();
    void _onActivate();
    void _onExiting();
    static Main*& instanceSlot();

    std::unique_ptr<MainHost> host_;
    rt::ListenerHandle tickHandle_, fpsCheckHandle_, silenceHandle_;
    rt::ListenerHandle activateHandle_, deactivateHandle_, exitingHandle_;
    bool iOS_ = false;
};

}  // namespace urno
