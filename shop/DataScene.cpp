#include "shop/DataScene.h"

#include "core/Main.h"
#include "game/Layout.h"
#include "game/TextFit.h"
#include "runtime/base/Num.h"
#include "runtime/display/TextField.h"
#include "shop/SceneAds.h"
#include "shop/ShopPro.h"
#include "shop/UndoPop.h"
#include "store/MyFileObject.h"
#include "runtime/display/Fields.h"

namespace urno {

namespace {

using layout::childOf;

}  // namespace

void DataScene::registerScene() {
    Main::sceneFactories().data = [](Main& m) { return std::make_shared<DataScene>(1, m); };
}

DataScene::DataScene(int32_t no, Main& m) : BarScene("DataSceneMC", no, m) {
    for (size_t i = 0; i < shougouArray.size(); ++i) shougouArray[i] = ShopPro::shougouArray()[i];

    chLv_text = child<rt::TextField>("chLv_text");
    shougou_text = child<rt::TextField>("shougou_text");
    data_board = child<rt::DisplayObjectContainer>("data_board");
    data_logo = getChildByName("data_logo");
    dummy_ad = getChildByName("dummy_ad");
    for (const auto& s : ShopPro::statisticTexts(m))
        statTexts_.push_back(std::dynamic_pointer_cast<rt::TextField>(childOf(data_board, s.field)));

    if (data_logo) data_logo->y += rt::toInt32(stdY / 2.0);
    stackOnTop({});

    bars_.showSelected(false, false, true);

    reloadMps();
    reloadMoney();

    // Level and title are worked out once per visit.
    chLv = ShopPro::culcChLv(m.floorOpenFlgArray);
    if (chLv_text) chLv_text->setText(ShopPro::chLvText(chLv));
    if (shougou_text) shougou_text->setText(shougouArray[static_cast<size_t>(chLv)]);

    // The right slot of the row above the menu bar: 「まえのデータにもどす」.
    if (m.so && m.so->hasBeforeImport() && m.so->readBeforeImport().isObject()) {
        undo_btn = UndoPop::makeButton(640 * 5 / 6.0, (menu_bar ? menu_bar->y : 760) - 45);
        undo_btn->name = "undo_btn";
        addChild(undo_btn);
        undo_pop = std::make_shared<UndoPop>(m);
        undo_pop->name = "undo_pop";
        addChild(undo_pop);
    }
}

void DataScene::_start() {
    startBars();
    listenOn(bars_.shop_btn, rt::Event::MOUSE_DOWN, [this](rt::Event&) { _shop_btn(); });
    if (undo_btn)
        listenOn(undo_btn, rt::Event::MOUSE_DOWN, [this](rt::Event&) {
            Main& m = main();
            m.playSE("clickSound");
            undo_pop->_open(m.so->readBeforeImport(), m.data());
        });
    startPlaying();
}

void DataScene::_remove() {
    removeHandlers();
    stopAd();
}

void DataScene::play_loop() {
    if (!frameRuns()) return;
    reloadData();
    shopInfoCheck();
    barsStep();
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

void DataScene::_shop_btn() {
    main().playSE("clickSound");
    main().toShop();
}

nlohmann::json DataScene::fields() const {
    return URNO_FIELDS(sceneNo, stdX, stdY, displayWidth, displaynHeight, stageWidth, stageHeight, chLv, shougouArray, shopInfoFlg,
        feverStat, gameFlg);
}

}  // namespace urno
