/*
 * Runs the game from launch to exit: it opens the store, restores the state, builds sound and ads,
 * and swaps one screen for another. launch() puts the root on the stage and then calls init(),
 * which ends by showing the game screen. Each new screen waits for a frame-rate check before it is
 * started. Once the first check has passed, play_loop pays gold every frame and runs the current
 * screen. Suspending writes the state and stops the tick; resuming restarts it, and after a long
 * absence builds a new game screen. The save functions change the store's map first and then flush
 * it.
 */
#include "core/Main.h"

#include <algorithm>
#include <cmath>

#include "ads/AD_NG.h"
#include "ads/Ad.h"
#include "ads/Appjisha.h"
#include "ads/MyDB.h"
#include "ads/PushRegistrarIOS.h"
#include "ads/VideoRewardIDAdxOnly.h"
#include "ads/VideoRewardsPlusAdxOnly.h"
#include "ads/Zengamen.h"
#include "core/BuildSettings.h"
#include "core/MyUtil.h"
#include "core/PlayerSettings.h"
#include "core/SaveKeys.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Settings.h"
#include "runtime/audio/Audio.h"
#include "runtime/base/Num.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Fields.h"
#include "runtime/library/Library.h"
#include "sound/SoundMaster.h"
#include "store/MyFileObject.h"

namespace urno {

namespace {
// A key missing from the store counts as 0.
int32_t storedInt(const rt::Value& data, std::string_view key) {
    // A root that is not an object reads as 0 as well, so callers need no check of their own on a
    // fresh store.
    if (!data.isObject() || !data.has(key)) return 0;
    return data.get(key).toInt32();
}
}  // namespace

// Returned by reference because the constructor and the destructor write the pointer through it.
Main*& Main::instanceSlot() {
    static Main* m = nullptr;
    return m;
}

// Null before the first Main is constructed and again once that one is destroyed.
Main* Main::getInstance() {
    return instanceSlot();
}

// The root goes on the stage before init(), which opens the store with this root as the dialog's
// parent and adds the ad frames to the same stage.
std::shared_ptr<Main> Main::launch(rt::Runtime& runtime, std::unique_ptr<MainHost> host) {
    auto m = std::make_shared<Main>(runtime, std::move(host));
    runtime.application().stage().addChild(m);
    m->init();
    return m;
}

// Construction only keeps the host and registers the instance. The store and the sound master are
// made in init(), so calls that reach them must wait for it.
Main::Main(rt::Runtime& runtime, std::unique_ptr<MainHost> host)
    : rt::MovieClip(runtime.symbols()), AdHost(runtime), host_(std::move(host)) {
    name = "main";
    // The first instance is the one everybody reaches.
    if (!instanceSlot()) instanceSlot() = this;
}

// The order matters: the domain is read before the ad pages are built from it, the store is opened
// before makeSound reads the mute setting, and the state is loaded before the first screen can
// show it.
void Main::init() {
    readBuildSettings();
    // The player's own settings come first: the screens write numbers with them.
    PlayerSettings::load(runtime().files()).apply(runtime().audio());
    const rt::DeviceInfo& dev = runtime().application().device();
    iOS_ = dev.manufacturer.find("iOS") != std::string::npos;

    // The store: the wipe dialog, if it must show, stands on this root.
    so = MyFileObject::getLocal(runtime(), appName, this);
    fps = rt::toInt32(runtime().application().frameRate());
    // Show-all scaling and nearest-neighbour drawing are the stage's own.
    if (iOS_) runtime().application().setKeepAwake(true);
    // Single touches arrive as pointer events already.
    listenToApplication();
    placeDisplay();
    makeAdFrames();
    makeSound();
    startServices();
    makeCrossPromotion();
    // A first run writes its fresh state at once.
    if (loadOrInit(data(), runtime().application().wallMs())) flush();
    // floorMpsArray is not saved, so the rates have to stand on the loaded arrays before the first
    // tick pays from them.
    culcAllMps();
    // Can be registered before a screen exists, because play_loop returns at once while fpsOkFlg
    // is 0.
    tickHandle_ = runtime().application().addEnterFrame([this] { play_loop(); });
    startInterClock();
    toGame();
}

void Main::readBuildSettings() {
    const rt::Settings& settings = runtime().settings();
    domain = BuildSettings::domain(settings);
    push_domain = BuildSettings::pushDomain(settings);
    web_host = BuildSettings::webHost(settings);
    click_host_marker = BuildSettings::clickHostMarker(settings);
    // Slots 0 to 4, the same range openCrossPromotion accepts.
    for (int i = 0; i < 5; ++i) crossPromotion[static_cast<size_t>(i)] = BuildSettings::crossPromotion(settings, i);
}

void Main::listenToApplication() {
    // The three lambdas hold a bare `this`, so the handles are kept for the destructor to remove.
    activateHandle_ = runtime().application().notifications().addEventListener(rt::Event::ACTIVATE,
                                                                               [this](rt::Event&) { _onActivate(); });
    deactivateHandle_ = runtime().application().notifications().addEventListener(
        rt::Event::DEACTIVATE, [this](rt::Event&) { _onDeactivateHandler(); });
    exitingHandle_ = runtime().application().notifications().addEventListener(rt::Event::EXITING,
                                                                              [this](rt::Event&) { _onExiting(); });
}

void Main::placeDisplay() {
    const rt::DeviceInfo& dev = runtime().application().device();
    Geometry g = computeGeometry(dev.screenWidth, dev.screenHeight, dev.os);
    displayWidth = g.displayWidth;
    displaynHeight = g.displaynHeight;
    stdX = g.stdX;
    stdY = g.stdY;
}

// The full-screen page and the three banner frames, on the stage above the game.
void Main::makeAdFrames() {
    rt::Stage* stage = &runtime().application().stage();
    ad_zengamen = std::make_shared<Zengamen>(this, stage, domain, appID, vNo);
    // Already opens with "?", so further parameters, like the width of the 300 frame, must be
    // joined with "&".
    std::string q = "?app_id=" + std::to_string(appID) + "&v_no=" + vNo;
    ad_600_500 = std::make_shared<Ad>(this, stage, "http://" + domain + "/ad/urno/urno_600_500.php" + q);
    ad_300_250 = std::make_shared<Ad>(this, stage, "http://" + domain + "/ad/urno/urno_600_500.php" + q + "&width=300");
    ad_fotter = std::make_shared<Ad>(this, stage, "http://" + domain + "/ad/urno/urno_fotter.php" + q);
    ad_fotter->_setDisplayFotter();
}

void Main::makeSound() {
    soundMaster = std::make_shared<SoundMaster>(*this);
    // Only a stored 1 mutes; a missing key or another number leaves the sound on.
    soundNg = soundNgSaved() ? 1 : 0;
}

bool Main::soundNgSaved() const {
    return storedInt(so->data, SaveKey::soundNg) == 1;
}

double Main::soundWallMs() const {
    return runtime().application().wallMs();
}

rt::ListenerHandle Main::addSoundFrameListener(std::function<void()> step) {
    // The handle goes to the caller and Main keeps no copy, so the destructor here does not remove
    // this listener.
    return runtime().application().addEnterFrame(std::move(step));
}

rt::Audio& Main::soundAudio() {
    return runtime().audio();
}

// The NG list, the video rewards and, on iOS, ambient audio and push registration.
void Main::startServices() {
    adNG = std::make_shared<AD_NG>(domain, this);
    videoRewards = VideoRewardsPlusAdxOnly::getInstance(runtime());
    videoRewards->create(this);
    if (iOS_) runtime().audio().setAmbient(true);
    // Stays null on other systems, which is why fpsPassed tests the pointer. It is given the
    // store, so it cannot be made before init() has opened it.
    if (iOS_)
        pushRegistrarIOS = std::make_shared<PushRegistrarIOS>(runtime(), push_app_id, push_client_id, push_domain, so);
}

// The in-house app list; a picture the library lacks is a blank pixel.
void Main::makeCrossPromotion() {
    rt::Stage* stage = &runtime().application().stage();
    auto picture = [&lib = runtime().library()](const char* n) {
        return lib.hasPicture(n) ? rt::BitmapData::fromLibrary(lib, n) : rt::BitmapData::solid(1, 1, 0);
    };
    ad_appJisha =
        Appjisha::make(this, stage, domain, appID, vNo, 1, picture("JishaH"), picture("JishaC"), picture("JishaM"));
}

Main::~Main() {
    // These callbacks capture `this`; one left registered would run on a destroyed object.
    tickHandle_.remove();
    fpsCheckHandle_.remove();
    silenceHandle_.remove();
    activateHandle_.remove();
    deactivateHandle_.remove();
    exitingHandle_.remove();
    // A second instance never took the slot, so its end must not clear the first one's entry.
    if (instanceSlot() == this) instanceSlot() = nullptr;
}

// Needs an open store, unlike flush(), which answers false without one.
rt::Value& Main::data() {
    return so->data;
}

bool Main::flush() {
    return so ? so->flush() : false;
}

Main::Geometry Main::computeGeometry(int w, int h, const std::string& os) {
    // The base area is 640 x 960, and only one side grows, to match the screen's shape. A 768 x
    // 1024 screen has a ratio of 1.33, below 1.5, so the width becomes 768 / 1024 * 960 = 720 and
    // stdX (640 - 720) / 2 = -40. A size of zero or less keeps the base area.
    Geometry g{640, 960, 0, 0};
    if (w > 0 && h > 0) {
        double r = static_cast<double>(h) / w, s = 960.0 / 640.0;
        if (r != s) {
            if (r < s)
                g.displayWidth = rt::toInt32(static_cast<double>(w) / h * 960);
            else
                g.displaynHeight = rt::toInt32(r * 640);
        }
    }
    if (os.find("Windows") != std::string::npos) {
        g.displayWidth = 640;
        g.displaynHeight = 960;
    }
    // Screens more than 1.8125 times as tall as wide end at exactly 1160, with stdY at -100.
    // blackObiDisplay tests for that very number, so the two must change together.
    if (g.displaynHeight > 1160) g.displaynHeight = 1160;
    g.stdX = rt::toInt32((640.0 - g.displayWidth) / 2);
    g.stdY = rt::toInt32((960.0 - g.displaynHeight) / 2);
    return g;
}

std::shared_ptr<Scene> Main::currentScene() const {
    // showScene empties all three slots before it fills one, so the order of these tests picks no
    // favourite. The result is null when no screen is up.
    if (gameScene) return gameScene;
    if (shopScene) return shopScene;
    return dataScene;
}

// ---- Screens ----

void Main::sceneDel() {
    for (auto* slot : {&gameScene, &shopScene, &dataScene}) {
        if (!*slot) continue;
        // This copy keeps the scene alive after its parent and its slot let go of it, so that
        // _remove() runs on a live object.
        auto s = *slot;
        if (s->parent()) s->parent()->removeChild(s.get());
        s->_remove();
        slot->reset();
    }
    shutAdOverlays();
}

void Main::showScene(std::shared_ptr<Scene> s, std::shared_ptr<Scene>& slot) {
    // Set for every screen, since fpsCheck measures against `fps` and a suspend may have stored
    // another rate.
    runtime().application().setFrameRate(24);
    fps = 24;
    sceneDel();
    if (!s) return;
    slot = s;
    s->name = &slot == &gameScene ? "gameScene" : &slot == &shopScene ? "shopScene" : "dataScene";
    addChild(s);
    startFpsCheck();
    // Comes after the scene is added, so that the bands lie above it.
    blackObiDisplay();
}

void Main::toGame() {
    // The host builds the new scene before showScene runs, so the old one is still in its slot and
    // on the stage during that construction.
    showScene(host_->makeGameScene(*this), gameScene);
}

void Main::toShop() {
    showScene(host_->makeShopScene(*this), shopScene);
}

void Main::toData() {
    showScene(host_->makeDataScene(*this), dataScene);
}

// ---- The frame-rate gate ----

void Main::startFpsCheck() {
    fpsCheckTime = runtime().application().getTimer();
    fpsCnt = 0;
    // A check already running is reused; only its count and start time begin again.
    if (!fpsCheckHandle_.active()) fpsCheckHandle_ = runtime().application().addEnterFrame([this] { fpsCheck(); });
}

void Main::fpsCheck() {
    ++fpsCnt;
    // At 24 frames per second the bound is 24 / 2 * 0.8 = 9.6, so the tenth frame decides. Ten
    // frames within 500 ms pass, which is about 20 per second.
    if (fpsCnt >= fps / 2.0 * 0.8) {
        int now = runtime().application().getTimer();
        if (now - fpsCheckTime <= 500) {
            // Removed before fpsPassed(): if a scene's _start() changed the screen, startFpsCheck
            // would find the old handle active, and removing it afterwards would end the new
            // screen's check.
            fpsCheckHandle_.remove();
            fpsPassed();
        } else {
            // Too slow: a new window starts and the screen keeps waiting, with no limit on the
            // number of tries.
            fpsCnt = 0;
            fpsCheckTime = now;
        }
    }
}

void Main::fpsPassed() {
    if (gameScene) {
        gameScene->_start();
        const rt::Value& d = data();
        // Holds when pushYes is 1 while pushComp is still 0, or when pushFirst was never set.
        // pushFirst is stored on every system, though only iOS registers, so elsewhere the second
        // case occurs once per store.
        if ((storedInt(d, SaveKey::pushComp) == 0 && storedInt(d, SaveKey::pushYes) == 1) ||
            storedInt(d, SaveKey::pushFirst) == 0) {
            data().set(SaveKey::pushFirst, 1);
            flush();
            if (iOS_ && pushRegistrarIOS) pushRegistrarIOS->_regist();
        } else if (infoDialogFlg == 0) {
            // infoDialogFlg rises with each game screen that passes, so the full-screen page does
            // not start again until a long absence sets the counter back to 0.
            if (ad_zengamen) ad_zengamen->_start();
        }
        ++infoDialogFlg;
        // Tried again on each game screen for as long as the stored value is 0. The last argument
        // is 1 on iOS and 2 elsewhere.
        if (storedInt(data(), SaveKey::install) == 0)
            MyDB::_install(runtime().http(), domain, appName, so, iOS_ ? 1 : 2);
    } else if (shopScene) {
        shopScene->_start();
    } else if (dataScene) {
        dataScene->_start();
    }
    // showScene does not clear this, so a later change of screen does not by itself stop the tick
    // while the new screen waits for its check.
    fpsOkFlg = 1;
}

// ---- The tick ----

void Main::play_loop() {
    if (fpsOkFlg == 0) return;
    // Gold is paid before the scenes run, so they draw this frame's amount.
    if (tick(runtime().application().wallMs())) saveData();
    // The local copy keeps a scene alive if its own loop changes the screen. A switch from game to
    // shop also runs the shop's loop in this same pass, while one from shop to game waits for the
    // next frame.
    for (auto* slot : {&gameScene, &shopScene, &dataScene})
        if (auto s = *slot) s->play_loop();
}

// ---- Letterbox bands ----

void Main::blackObiDisplay() {
    if (displaynHeight != 1160) return;
    // Built once and then reused by each screen; adBlackBand returns null until this has happened.
    if (!blackMCAddFlg) {
        blackTopMC = std::make_shared<rt::Shape>(640, 150, 0xFF000000);
        blackTopMC->name = "blackTopMC";
        // The top band spans -249 to -99 and the bottom one 1059 to 1209, so each reaches one unit
        // into the visible range of -100 to 1060.
        blackTopMC->y = -249;
        blackBottomMC = std::make_shared<rt::Shape>(640, 150, 0xFF000000);
        blackBottomMC->name = "blackBottomMC";
        blackBottomMC->y = 1059;
        blackMCAddFlg = 1;
    }
    addChild(blackTopMC);
    addChild(blackBottomMC);
}

// ---- Suspend and resume ----

void Main::_chudan() {
    _onDeactivateHandler();
}
void Main::_active() {
    _onActivate();
}

void Main::_onDeactivateHandler() {
    // Both the application's event and _chudan() lead here, so a repeat is ignored until
    // _onActivate clears the flag.
    if (chudanFlg == 1) return;
    chudanFlg = 1;
    if (iOS_) runtime().application().setKeepAwake(false);
    ad_chudan_all();
    soundMaster->chudanBGM();
    soundMaster->chudanSEAll();
    runtime().audio().stopAll();
    if (gameScene) gameScene->_onDeactivate();
    // isLongAbsence compares this on resume. The gold save that follows is skipped while the
    // offline step is pending, because writeSaveData moves lastTime up to nowTime and would wipe
    // out the absence still to be paid.
    data().set(SaveKey::lastAppData, GameState::wholeSeconds(runtime().application().wallMs()));
    // The gold of the frames since the last autosave goes into this save too
    // (a game closed while away does not start again with up to a second less).
    if (gameStartFlg == 1 && culcFlg == 3) writeSaveData(data());
    // Anything that still sounds while suspended is silenced frame by frame.
    if (!silenceHandle_.active())
        silenceHandle_ = runtime().application().addEnterFrame([this] { runtime().audio().stopAll(); });
    // Kept for the resume. A rate already at 0 must not replace the old value, or the game would
    // wake with no frames.
    fps = rt::toInt32(runtime().application().frameRate()) > 0 ? rt::toInt32(runtime().application().frameRate()) : fps;
    runtime().application().setFrameRate(0);
    timeUpdate();
    // One flush stores both the suspend time and the gold written above.
    flush();
    tickHandle_.remove();
}

void Main::_onActivate() {
    if (chudanFlg == 0) return;
    // An interstitial on screen keeps the game frozen; it wakes it itself.
    if (videoRewards && videoRewards->auto_active_ng == 1) return;
    // Cleared only after the interstitial test, so a call turned away there leaves the game
    // suspended and a later one can still complete the resume.
    chudanFlg = 0;
    silenceHandle_.remove();
    if (videoRewards && videoRewards->videoNG) videoRewards->videoNG->_fukki();
    if (iOS_) runtime().application().setKeepAwake(true);
    runtime().application().setFrameRate(fps);
    if (iOS_) runtime().audio().setAmbient(true);
    soundMaster->rePlayBGM();
    soundMaster->rePlaySEAll();
    // Sets culcFlg back to 1, so the time away is handled by the offline step and not by the tick.
    onResume();
    if (!tickHandle_.active()) tickHandle_ = runtime().application().addEnterFrame([this] { play_loop(); });
    // Replaces whichever screen was up, even the shop or data screen, with a new game screen. The
    // early return leaves out the wake-up calls below, which are meant for a screen that stays.
    if (GameState::isLongAbsence(data(), runtime().application().wallMs())) {
        infoDialogFlg = 0;
        if (videoRewards) {
            videoRewards->last_inter_sec = GameState::wholeSeconds(runtime().application().wallMs());
            videoRewards->inter_disp_cnt_now = 0;
        }
        shutAdOverlays();
        soundMaster->stopBGM();
        soundMaster->stopSEAll();
        // Forget the track so that the new screen's music starts afresh.
        mainSoundFlg = 0;
        toGame();
        return;
    }
    // With a full-screen ad still up, the other ads stay paused.
    if (!fullScreenAdUp()) ad_active_all();
    if (gameScene) gameScene->_onActivate();
    timeUpdate(1);
}

void Main::_onExiting() {
    runtime().application().exit(0);
}

AdHost::Config Main::adConfig() const {
    // A copy of the current values; later changes to the geometry do not reach a Config already
    // handed out.
    Config c;
    c.domain = domain;
    c.appID = appID;
    c.vNo = vNo;
    c.click_host_marker = click_host_marker;
    c.stageWidth = stageWidth;
    c.stageHeight = stageHeight;
    c.displayWidth = displayWidth;
    c.displaynHeight = displaynHeight;
    return c;
}

std::shared_ptr<rt::DisplayObject> Main::adBlackBand(int top) {
    return top ? std::static_pointer_cast<rt::DisplayObject>(blackTopMC)
               : std::static_pointer_cast<rt::DisplayObject>(blackBottomMC);
}

// ---- Sound and links ----

void Main::setMainSound(int32_t n) {
    // Asking for the track already set changes nothing, so the music does not restart. The value
    // 99 is not stored and restarts the current track: with mainSoundFlg at 2 it stops and plays
    // "main2Sound" again. Values outside 1 to 4, such as 0, only stop the music.
    if (n == mainSoundFlg) return;
    if (n != 99) mainSoundFlg = n;
    soundMaster->stopBGM();
    if (mainSoundFlg >= 1 && mainSoundFlg <= 4) soundMaster->playBGM("main" + std::to_string(mainSoundFlg) + "Sound");
}

void Main::changeSetSound(int32_t n) {
    // Any number becomes 0 or 1, so 5 mutes and -3 turns the sound on; soundNgSaved reads the
    // stored value at the next start.
    n = std::clamp(n, 0, 1);
    soundNg = n;
    data().set(SaveKey::soundNg, n);
    if (n == 1) {
        soundMaster->volOffBGM();
        soundMaster->volOffSE();
    } else {
        soundMaster->volOnBGM();
        soundMaster->volOnSE();
    }
    flush();
}

void Main::playSE(const std::string& n) {
    if (soundMaster) soundMaster->playSE(n);
}

void Main::stopSE(const std::string& n) {
    if (soundMaster) soundMaster->stopSE(n);
}

void Main::_review() {
    playSE("clickSound");
    MyUtil::webOpen(runtime(), BuildSettings::placeholderHost(domain)
                                   ? BuildSettings::noServerPage(runtime())
                                   : "http://" + domain + "/api_v1/review.php?app_id=" + std::to_string(appID));
    // Set as soon as the page is requested, whatever the player then does there.
    data().set(SaveKey::reviewFlg, 1);
    flush();
}

void Main::openCrossPromotion(int32_t slot) {
    if (slot < 0 || slot > 4) return;
    playSE("clickSound");
    MyUtil::webOpen(runtime(), crossPromotion[static_cast<size_t>(slot)]);
}

// ---- Saved state ----

void Main::saveData() {
    // Also moves lastTime up to nowTime, so it must not run before pending offline earnings have
    // been paid.
    writeSaveData(data());
    flush();
}
void Main::saveFloorOpenFlg() {
    writeFloorOpenFlg(data());
    flush();
}
void Main::savefloorLv() {
    writeFloorLv(data());
    flush();
}
void Main::saveFloorItemBuyFlg() {
    writeFloorItemBuyFlg(data());
    flush();
}
void Main::saveMainItemBuyFlg() {
    writeMainItemBuyFlg(data());
    flush();
}
void Main::saveFloorItemCheckFlg() {
    writeFloorItemCheckFlg(data());
    flush();
}
void Main::saveMainItemCheckFlg() {
    writeMainItemCheckFlg(data());
    flush();
}
void Main::saveLastFeverTime() {
    writeLastFeverTime(data());
    flush();
}
void Main::saveFeverInfoFlg() {
    writeFeverInfoFlg(data());
    flush();
}
void Main::addFeverTimeNum() {
    // The qualifier is needed because Main's own function of this name hides the base one.
    GameState::addFeverTimeNum(data());
    flush();
}
void Main::addfeverTotalMoney(double amount) {
    GameState::addfeverTotalMoney(data(), amount);
}
void Main::culcTimeMoney() {
    // A save that never recorded a time (a hand-made or partial import) has no
    // absence to tell of: it is paid as the rules say, without the notice.
    const bool knownAbsence = lastTime > 0;
    // Taken before saveData(), which sets lastTime to nowTime and would make both the absence and
    // the pay 0. At a rate of 100 and two hours away, awayMs is 7200000, but the pay stops at 30
    // minutes: 100 / 2 * 1800 = 90000.
    const double awayMs = nowTime - lastTime;
    const double paid = timeMoney();
    payTimeMoney();
    saveData();
    // The gold is already saved when the notice appears, so closing the game during it neither
    // loses the pay nor grants it twice.
    if (paid > 0 && knownAbsence) host_->timeMoneyNotice(*this, awayMs, paid);
}
void Main::startGame() {
    writeGameStart(data());
    flush();
    saveData();
    // A game just begun has no absence to pay, so the offline step counts as done. tick() needs
    // the 3 before it counts toward the autosave.
    culcFlg = 3;
}

// ---- What the runner prints ----

namespace {
template <class A>
nlohmann::json arr(const A& a) {
    // Made as an array from the start, since a default json value would print an empty container
    // as null.
    nlohmann::json j = nlohmann::json::array();
    for (auto& v : a) j.push_back(v);
    return j;
}
template <class A>
nlohmann::json arr2(const A& a) {
    nlohmann::json j = nlohmann::json::array();
    for (auto& row : a) j.push_back(arr(row));
    return j;
}
}  // namespace

nlohmann::json Main::fields() const {
    // Not printed: the host that makes the screens, display objects, the store and sound master (each prints
    // itself), listener handles; the host marker and iOS_ are facts of the build, fixed at start.
    URNO_NOT_PRINTED(host_, click_host_marker, blackTopMC, blackBottomMC, so, soundMaster, tickHandle_, fpsCheckHandle_,
                     silenceHandle_, activateHandle_, deactivateHandle_, exitingHandle_, iOS_);
    nlohmann::json j = URNO_FIELDS(
        domain, appID, appName, vNo, push_app_id, push_client_id, push_domain, web_host, stageWidth, stageHeight,
        displayWidth, displaynHeight, stdX, stdY, chudanFlg, fps, fpsCnt, fpsCheckTime, fpsOkFlg, infoDialogFlg,
        opPlayFlg, soundNg, mainSoundFlg, blackMCAddFlg, money, tapCount, totalMakeMoney, moneyMax, tapMakeMoney,
        feverTimeNum, feverTotalMoney, feverMoneyMax, mps, MAIN_MPS, FRAME_RATE, nowTime, lastTime, lastFeverTime,
        FEVER_KANKAKU_TIME, feverInfoFlg, moneySaveCnt, MONEY_SAVE_CNT_MAX, gameStartFlg, culcFlg, tutoFlg, bossModeFlg,
        MAIN_ITEM_MAX, FLOOR_NUM_MAX, FLOOR_ITEM_MAX);
    j["crossPromotion"] = arr(crossPromotion);
    j["gameScene"] = gameScene ? nlohmann::json(gameScene->className()) : nlohmann::json(nullptr);
    j["shopScene"] = shopScene ? nlohmann::json(shopScene->className()) : nlohmann::json(nullptr);
    j["dataScene"] = dataScene ? nlohmann::json(dataScene->className()) : nlohmann::json(nullptr);
    j["date_obj"] = nowTime;  // the clock sample the tick took
    j["floorOpenFlgArray"] = arr(floorOpenFlgArray);
    j["souchiNumArray"] = arr(souchiNumArray);
    j["floorMpsArray"] = arr(floorMpsArray);
    j["floorItemBuyFlgArray"] = arr2(floorItemBuyFlgArray);
    j["mainItemBuyFlgArray"] = arr(mainItemBuyFlgArray);
    j["floorItemCheckFlgArray"] = arr2(floorItemCheckFlgArray);
    j["mainItemCheckFlgArray"] = arr(mainItemCheckFlgArray);
    j["FLOOR_ITEM_MAGNI"] = arr(FLOOR_ITEM_MAGNI);
    j["SOUCHI_MPS_ARRAY"] = arr(SOUCHI_MPS_ARRAY);
    // Held in a named object because items() only refers to it. Merged last, so an ad field with
    // the same key replaces the one set above.
    const nlohmann::json ads = adFields();
    for (auto& [k, v] : ads.items()) j[k] = v;
    return j;
}

}  // namespace urno
