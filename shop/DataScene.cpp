#include "shop/DataScene.h"

#include "core/Main.h"
#include "game/Layout.h"
#include "game/TextFit.h"
#include "runtime/base/Num.h"
#include "runtime/display/TextField.h"
#include "game/SceneSteps.h"
#include "shop/SceneAds.h"
#include "shop/ShopPro.h"
#include "runtime/display/Fields.h"

namespace urno {

namespace {

using layout::childOf;
using layout::setVisible;

}  // namespace

void DataScene::registerScene() {
    Main::sceneFactories().data = [](Main& m) { return std::make_shared<DataScene>(1, m); };
}

DataScene::DataScene(int32_t no, Main& m)
    : Scene("DataSceneMC"),
      parentMC(&m),
      so(m.so),
      sceneNo(no),
      stdX(m.stdX),
      stdY(m.stdY),
      displayWidth(m.displayWidth),
      displaynHeight(m.displaynHeight),
      stageWidth(m.stageWidth),
      stageHeight(m.stageHeight) {
    for (size_t i = 0; i < shougouArray.size(); ++i) shougouArray[i] = ShopPro::shougouArray()[i];

    chLv_text = child<rt::TextField>("chLv_text");
    shougou_text = child<rt::TextField>("shougou_text");
    data_board = child<rt::DisplayObjectContainer>("data_board");
    info_bar = child<rt::DisplayObjectContainer>("info_bar");
    menu_bar = child<rt::DisplayObjectContainer>("menu_bar");
    data_logo = getChildByName("data_logo");
    dummy_ad = getChildByName("dummy_ad");
    culc_mc = getChildByName("culc_mc");
    loading = getChildByName("loading");
    kakushi_left = getChildByName("kakushi_left");
    kakushi_right = getChildByName("kakushi_right");
    bars_.bind(info_bar, menu_bar);
    for (const auto& s : ShopPro::statisticTexts(m))
        statTexts_.push_back(std::dynamic_pointer_cast<rt::TextField>(childOf(data_board, s.field)));

    if (info_bar) info_bar->y += stdY;
    if (data_logo) data_logo->y += rt::toInt32(stdY / 2.0);
    if (menu_bar) menu_bar->y -= stdY;

    for (const rt::DisplayObjectPtr& o : {rt::DisplayObjectPtr(info_bar), rt::DisplayObjectPtr(menu_bar), kakushi_right,
                                          kakushi_left, culc_mc, loading})
        if (o) setChildIndex(o, numChildren() - 1);

    bars_.showSelected(false, false, true);

    reloadMps();
    reloadMoney();

    // Level and title are worked out once per visit.
    chLv = ShopPro::culcChLv(m.floorOpenFlgArray);
    if (chLv_text) chLv_text->setText(ShopPro::chLvText(chLv));
    if (shougou_text) shougou_text->setText(shougouArray[static_cast<size_t>(chLv)]);
}

DataScene::~DataScene() {
    for (auto& h : handles_) h.remove();
}

void DataScene::listenOn(const rt::DisplayObjectPtr& obj, const char* type, rt::EventHandler h) {
    if (obj) handles_.push_back(obj->addEventListener(type, std::move(h)));
}

void DataScene::_start() {
    setVisible(loading, false);
    int32_t culcFlg = main().culcFlg;
    if (culcFlg != 1 && culcFlg != 2) setVisible(culc_mc, false);
    listenOn(bars_.game_btn, rt::Event::MOUSE_DOWN, [this](rt::Event&) { SceneBars::toGame(main()); });
    listenOn(bars_.shop_btn, rt::Event::MOUSE_DOWN, [this](rt::Event&) { _shop_btn(); });
    listenOn(bars_.jisha_icon, rt::Event::MOUSE_DOWN, [this](rt::Event&) { SceneBars::openAppJisha(main()); });
    listenOn(bars_.p_btn, rt::Event::MOUSE_DOWN, [this](rt::Event&) { SceneBars::openPrivacy(main()); });
    startAd();
    main().setMainSound(main().bossModeFlg == 0 ? 2 : 4);
    gameFlg = 1;
}

void DataScene::_remove() {
    gameFlg = 0;
    for (auto& h : handles_) h.remove();
    handles_.clear();
    stopAd();
}

void DataScene::play_loop() {
    if (gameFlg == 0) return;
    if (SceneSteps::culcStep(main(), culc_mc)) return;
    reloadData();
    shopInfoCheck();
    bars_.feverCheck(main(), feverStat);
    reloadMoney();
}

void DataScene::reloadData() {
    auto texts = ShopPro::statisticTexts(main());
    for (size_t i = 0; i < texts.size() && i < statTexts_.size(); ++i)
        fitText(statTexts_[i], texts[i].text);
}

// Once marked, the shop button keeps its mark for the rest of the visit.
void DataScene::shopInfoCheck() {
    if (shopInfoFlg != 0) return;
    Main& m = main();
    if (ShopPro::hasShopNews(m.floorItemCheckFlgArray, m.mainItemCheckFlgArray, m.mainItemBuyFlgArray)) {
        shopInfoFlg = 1;
        bars_.showInfoMark(bars_.shop_btn);
    }
}

void DataScene::reloadMoney() {
    SceneSteps::reloadMoney(bars_.money_text, main());
}

void DataScene::reloadMps() {
    SceneSteps::reloadMps(bars_.mps_text, main());
}

// The footer banner, and the rectangle banner in dummy_ad's place (its
// position and size), reloading every 120 seconds.
void DataScene::startAd() {
    Main& m = main();
    sceneads::startFooter(m);
    if (dummy_ad) {
        rt::Rect r = dummy_ad->getBounds(this);
        sceneads::startRectangle(m, rt::toInt32(r.x), rt::toInt32(r.y), rt::toInt32(r.width), rt::toInt32(r.height),
                                 RECT_AD_RELOAD_SEC);
    }
}
void DataScene::stopAd() {
    sceneads::stopAll(main());
}

void DataScene::_shop_btn() {
    main().playSE("clickSound");
    main().toShop();
}

nlohmann::json DataScene::fields() const {
    return URNO_FIELDS(sceneNo, stdX, stdY, displayWidth, displaynHeight, stageWidth, stageHeight, chLv, shougouArray, shopInfoFlg,
        feverStat, gameFlg);
}

}  // namespace urno
