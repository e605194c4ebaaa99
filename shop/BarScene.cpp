/*
 * Sets up and tears down what screens between an info bar and a menu bar have in common. The
 * constructor copies Main's geometry and finds the parts by name. A screen then calls startBars(),
 * adds its own listeners and ends with startPlaying(), which sets gameFlg and so lets frameRuns()
 * pass. Handlers added through listenOn() share one list, so removeHandlers() can drop them
 * together.
 */
#include "shop/BarScene.h"

#include "core/Main.h"
#include "game/Layout.h"
#include "game/SceneSteps.h"
#include "shop/SceneAds.h"

namespace urno {

BarScene::BarScene(const char* symbol, int32_t no, Main& m)
    : Scene(m.symbols(), symbol),
      parentMC(&m),
      so(m.so),
      sceneNo(no),
      stdX(m.stdX),
      stdY(m.stdY),
      displayWidth(m.displayWidth),
      displaynHeight(m.displaynHeight),
      stageWidth(m.stageWidth),
      stageHeight(m.stageHeight) {
    info_bar = child<rt::DisplayObjectContainer>("info_bar");
    menu_bar = child<rt::DisplayObjectContainer>("menu_bar");
    culc_mc = getChildByName("culc_mc");
    loading = getChildByName("loading");
    kakushi_left = getChildByName("kakushi_left");
    kakushi_right = getChildByName("kakushi_right");
    bars_.bind(info_bar, menu_bar);

    // The info bar follows the top of the visible area, the menu bar its bottom.
    if (info_bar) info_bar->y += stdY;
    if (menu_bar) menu_bar->y -= stdY;
}

BarScene::~BarScene() {
    // The handlers made in startBars() capture this, so they must not outlive the scene.
    for (auto& h : handles_) h.remove();
}

void BarScene::listenOn(const rt::DisplayObjectPtr& obj, const char* type, rt::EventHandler h) {
    if (obj) handles_.push_back(obj->addEventListener(type, std::move(h)));
}

void BarScene::stackOnTop(std::initializer_list<rt::DisplayObjectPtr> popups) {
    auto top = [this](const rt::DisplayObjectPtr& o) {
        // Each call moves its object to the last index, so later calls end up higher and loading,
        // the last one, lies on top.
        if (o) setChildIndex(o, numChildren() - 1);
    };
    top(info_bar);
    top(menu_bar);
    for (const auto& o : popups) top(o);
    for (const auto& o : {kakushi_right, kakushi_left, culc_mc, loading}) top(o);
}

void BarScene::startBars() {
    layout::setVisible(loading, false);
    int32_t culcFlg = main().culcFlg;
    if (culcFlg != 1 && culcFlg != 2) layout::setVisible(culc_mc, false);
    listenOn(bars_.game_btn, rt::Event::MOUSE_DOWN, [this](rt::Event&) { SceneBars::toGame(main()); });
    listenOn(bars_.jisha_icon, rt::Event::MOUSE_DOWN, [this](rt::Event&) { SceneBars::openAppJisha(main()); });
    listenOn(bars_.p_btn, rt::Event::MOUSE_DOWN, [this](rt::Event&) { SceneBars::openPrivacy(main()); });
}

void BarScene::startPlaying() {
    startAd();
    main().setMainSound(main().bossModeFlg == 0 ? 2 : 4);
    // Set last, so frameRuns() stays false until the start steps are done.
    gameFlg = 1;
}

void BarScene::removeHandlers() {
    gameFlg = 0;
    for (auto& h : handles_) h.remove();
    handles_.clear();
}

bool BarScene::frameRuns() {
    // While gameFlg is 0 the test stops there and culcStep() is not called; once it is set, a true
    // result from culcStep() takes the frame.
    return gameFlg != 0 && !SceneSteps::culcStep(main(), culc_mc);
}

void BarScene::barsStep() {
    bars_.feverCheck(main(), feverStat);
    reloadMoney();
}

void BarScene::reloadMoney() {
    SceneSteps::reloadMoney(bars_.money_text, main());
}

void BarScene::reloadMps() {
    SceneSteps::reloadMps(bars_.mps_text, main());
}

void BarScene::stopAd() {
    sceneads::stopAll(main());
}

}  // namespace urno
