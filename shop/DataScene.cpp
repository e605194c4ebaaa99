#include "shop/DataScene.h"

#include <algorithm>
#include <cmath>

#include "core/Main.h"
#include "game/Layout.h"
#include "game/TextFit.h"
#include "runtime/app/Runtime.h"
#include "runtime/base/Num.h"
#include "runtime/display/Fields.h"
#include "runtime/display/TextField.h"
#include "shop/SceneAds.h"
#include "shop/SettingsPop.h"
#include "shop/ShopPro.h"
#include "shop/TransferPop.h"
#include "shop/UndoPop.h"
#include "store/MyFileObject.h"

namespace urno {

namespace {

using layout::childOf;

}  // namespace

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
    makeSettings();

    reloadMps();
    reloadMoney();

    // Level and title are worked out once per visit.
    chLv = ShopPro::culcChLv(m.floorOpenFlgArray);
    if (chLv_text) chLv_text->setText(ShopPro::chLvText(chLv));
    if (shougou_text) shougou_text->setText(shougouArray[static_cast<size_t>(chLv)]);

    // データ引き継ぎ: the middle slot of the row; its popup over the row.
    transfer_btn = rowButton(1, "transfer_btn", "データ引き継ぎ");
    transfer_pop = std::make_shared<TransferPop>(m);
    addChildAt(transfer_pop, coversIndex());

    // 「まえのデータにもどす」: the right slot, only while the store keeps a
    // save from before an import.
    if (m.so && m.so->hasBeforeImport() && m.so->readBeforeImport().isObject()) {
        undo_pop = std::make_shared<UndoPop>(m);
        undo_pop->name = "undo_pop";
        addChildAt(undo_pop, coversIndex());
        undo_btn = rowButton(2, "undo_btn", "まえのデータにもどす");
    }
}

// Where the covers start (the earnings cover, the loading cover, the side
// masks): the row and the popups go just under them.
int DataScene::coversIndex() const {
    return kakushi_right && kakushi_right->parent() == this ? getChildIndex(kakushi_right.get()) : numChildren();
}

// The row of small buttons between the notice board and the menu bar: three
// equal slots across, clear of the menu bar's news marks; on a screen too
// short for the row, over the board's foot.
rt::MovieClipPtr DataScene::rowButton(int slot, const std::string& name, const std::string& label) {
    auto b = std::make_shared<rt::MovieClip>(symbols());
    layout::bind(*b, "DataRowBtn");
    b->name = name;
    // A label too long for the button is written smaller, and kept centred.
    if (auto text = std::dynamic_pointer_cast<rt::TextField>(b->getChildByName("label"))) {
        const double size = text->style().size;
        fitText(text, label);
        text->y += std::round((size - text->style().size) / 2);
    }
    const rt::Rect board = dummy_ad ? dummy_ad->getBounds(this) : rt::Rect{0, 506, 0, 250};
    const double boardBottom = board.y + board.height;
    const double barTop = menu_bar ? menu_bar->y : 760;
    constexpr double kW = 176, kH = 56, kGap = 8, kMarks = 24;
    b->x = std::round(slot * 640.0 / 3 + (640.0 / 3 - kW) / 2);
    b->y = boardBottom + kGap + kH <= barTop - kMarks ? boardBottom + kGap : barTop - kH - kGap;
    // Buttons under every popup.
    int below = coversIndex();
    for (const auto& pop :
         {rt::DisplayObjectPtr(settings_pop), rt::DisplayObjectPtr(transfer_pop), rt::DisplayObjectPtr(undo_pop)})
        if (pop && pop->parent() == this) below = std::min(below, getChildIndex(pop.get()));
    addChildAt(b, below);
    return b;
}

void DataScene::_start() {
    startBars();
    listenOn(bars_.shop_btn, rt::Event::MOUSE_DOWN, [this](rt::Event&) { _shop_btn(); });
    listenOn(transfer_btn, rt::Event::MOUSE_DOWN, [this](rt::Event&) {
        main().playSE("clickSound");
        transfer_pop->_open();
    });
    listenOn(settei_btn, rt::Event::MOUSE_DOWN, [this](rt::Event&) { openSettingsPop(); });
    if (undo_btn)
        listenOn(undo_btn, rt::Event::MOUSE_DOWN, [this](rt::Event&) {
            Main& m = main();
            m.playSE("clickSound");
            undo_pop->_open(m.so->readBeforeImport(), m.data());
        });
    startPlaying();
}

void DataScene::_remove() {
    if (transfer_pop) transfer_pop->_close();
    closeSettingsPop();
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
    for (size_t i = 0; i < texts.size() && i < statTexts_.size(); ++i) fitText(statTexts_[i], texts[i].text);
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

// ---- settings (the left slot of the row between the notice board and the menu bar)

void DataScene::makeSettings() {
    settei_btn = rowButton(0, "settei_btn", "せってい");
    settings_pop = std::make_shared<SettingsPop>(symbols(), main().runtime().audio(), main().runtime().files());
    settings_pop->name = "settings_pop";
    addChildAt(settings_pop, coversIndex());
    settings_pop->onClick = [this] { main().playSE("clickSound"); };
    settings_pop->onClose = [this] { closeSettingsPop(); };
    settings_pop->onChanged = [this] {
        reloadMps();
        reloadMoney();
        reloadData();
    };
}

void DataScene::openSettingsPop() {
    if (!settings_pop || settings_pop->stat == 1) return;
    main().playSE("clickSound");
    settings_pop->_open();
}

void DataScene::closeSettingsPop() {
    if (settings_pop && settings_pop->stat == 1) settings_pop->_close();
}

nlohmann::json DataScene::fields() const {
    // Not printed: the display objects, parent and listener handles: the picture shows them.
    URNO_NOT_PRINTED(chLv_text, shougou_text, data_board, data_logo, dummy_ad, statTexts_, settei_btn, settings_pop,
                     transfer_btn, transfer_pop, undo_btn, undo_pop);
    return URNO_FIELDS(sceneNo, stdX, stdY, displayWidth, displaynHeight, stageWidth, stageHeight, chLv, shougouArray,
                       shopInfoFlg, feverStat, gameFlg);
}

}  // namespace urno
