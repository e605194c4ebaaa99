/*
 * Runs the purchase popup for one floor. _open fills the fields and hooks the two buttons,
 * play_loop tints the buy button to match the balance and steps the shake of a refused price, and
 * _close unhooks the buttons again. Buying goes through the scene's lvUpFloor, after which _reload
 * reads the new figures back from the scene's arrays. _set has to come before _open, because
 * without a scene the popup would appear but neither fill in nor react.
 */
#include "game/FloorPop.h"

#include "core/GamePro.h"
#include "core/Main.h"
#include "core/MyUtil.h"
#include "game/GameScene.h"
#include "game/Layout.h"
#include "game/PriceShake.h"
#include "game/TextFit.h"
#include "runtime/base/Num.h"
#include "runtime/display/Fields.h"

namespace urno {

FloorPop::FloorPop(const rt::Symbols& symbols) : rt::MovieClip(symbols) {
    layout::bind(*this, "FloorPop");
    name_text = layout::child<rt::TextField>(*this, "name_text");
    lv_text = layout::child<rt::TextField>(*this, "lv_text");
    seisan_text = layout::child<rt::TextField>(*this, "seisan_text");
    price_text = layout::child<rt::TextField>(*this, "price_text");
    lv_label = layout::child<rt::DisplayObject>(*this, "lv_label");
    seisan_label = layout::child<rt::DisplayObject>(*this, "seisan_label");
    buy_btn = layout::child<rt::DisplayObject>(*this, "buy_btn");
    close_btn = layout::child<rt::DisplayObject>(*this, "close_btn");
    floor_icon = layout::child<rt::MovieClip>(*this, "floor_icon");
    up_eff = layout::child<rt::MovieClip>(*this, "up_eff");
    fuka_mark = layout::child<rt::DisplayObject>(*floor_icon, "fuka_mark");
    stat = 0;
    visible = false;
    // This is the home position of the price, kept in whole pixels so that placePriceText can
    // restore it after a shake.
    PRICE_TEXT_STDX = rt::toInt32(price_text->x);
    PRICE_TEXT_STDY = rt::toInt32(price_text->y);
    // With shade at 0.4 the first three factors become 0.6, while the fourth stays 1.
    float dim = static_cast<float>(1 - shade);
    color_transform = {dim, dim, dim, 1};
    color_transform2 = {1, 1, 1, 1};
}

FloorPop::~FloorPop() {
    closeH_.remove();
    buyH_.remove();
}

void FloorPop::_set(GameScene* parentMC) {
    parentMC_ = parentMC;
}

void FloorPop::placePriceText() {
    price_text->x = PRICE_TEXT_STDX;
    price_text->y = PRICE_TEXT_STDY;
}

void FloorPop::_open(int32_t no) {
    floorNo = no;
    stat = 1;
    visible = true;
    placePriceText();
    price_text->setTextColor(0xFFFFFF);
    floorName = GamePro::getFloorName(floorNo);
    // Frames count from 1 and floors from 0, so floor 0 shows frame 1.
    floor_icon->gotoAndStop(floorNo + 1);
    // The icon's frame may bring its own mark.
    fuka_mark = layout::child<rt::DisplayObject>(*floor_icon, "fuka_mark");
    _reload();
    // Handles of an earlier _open go first, so opening again without a _close cannot make one
    // press buy twice.
    closeH_.remove();
    buyH_.remove();
    closeH_ = close_btn->addEventListener(rt::Event::MOUSE_DOWN, [this](rt::Event&) { _close_btn(); });
    buyH_ = buy_btn->addEventListener(rt::Event::MOUSE_DOWN, [this](rt::Event&) { _buy_btn(); });
}

void FloorPop::_reload() {
    if (!parentMC_ || floorNo < 0 || floorNo >= GamePro::FLOOR_NUM_MAX) return;
    size_t f = static_cast<size_t>(floorNo);
    int32_t owned = parentMC_->souchiNumArray[f];
    fitText(lv_text, MyUtil::koText(owned));
    // The price depends on the number already owned, so it is the price of the next device.
    souchiPrice = GamePro::getSouchiPrice(floorNo, owned);
    fitText(price_text, MyUtil::moneyText(souchiPrice));
    // The array holds the rate of the whole row: 30 with 5 devices shows 6. With none owned the
    // division is skipped and the old text stays.
    if (owned >= 1) fitText(seisan_text, MyUtil::mpsText(parentMC_->floorMpsArray[f] / owned));
    bool open = parentMC_->floorOpenFlgArray[f] != 0;
    lv_label->visible = open;
    seisan_label->visible = open;
    lv_text->visible = open;
    seisan_text->visible = open;
    name_text->setText(open ? floorName : "?????????");
    fuka_mark->visible = !open;
}

void FloorPop::play_loop() {
    if (stat == 0 || !parentMC_) return;
    // Follows the balance as it grows, without a touch.
    buy_btn->colorTransform = parentMC_->parentMC->checkBuy(souchiPrice) ? color_transform2 : color_transform;
    if (failFlg == 1 && shakePrice(failFlg, failDispCnt, preRndNum, FAIL_DISP_CNT_MAX, price_text.get(),
                                   PRICE_TEXT_STDX, PRICE_TEXT_STDY)) {
        placePriceText();
        price_text->setTextColor(0xFFFFFF);
    }
}

void FloorPop::_close_btn() {
    if (!parentMC_) return;
    parentMC_->playSE("clickSound");
    parentMC_->closeFloorPop();
}

void FloorPop::_buy_btn() {
    if (!parentMC_ || floorNo < 0 || floorNo >= GamePro::FLOOR_NUM_MAX) return;
    // This must be read before the purchase, because lvUpFloor sets the same flag when it opens a
    // floor.
    bool wasOpen = parentMC_->floorOpenFlgArray[static_cast<size_t>(floorNo)] != 0;
    if (parentMC_->lvUpFloor(floorNo)) {
        parentMC_->playSE("buySound");
        if (!wasOpen) {
            // The first device opens the floor: watch it open on the list.
            parentMC_->closeFloorPop();
        } else {
            // Only purchases on an already open floor are counted, for _close to look at.
            ++levelUp;
            _reload();
            up_eff->gotoAndPlay(2);
        }
    } else {
        parentMC_->playSE("beepSound");
        setFailDisp();
    }
}

// Resetting the count means another refused press during a shake starts the shake afresh.
void FloorPop::setFailDisp() {
    failFlg = 1;
    failDispCnt = 0;
    price_text->setTextColor(0xFF0000);
}

void FloorPop::_close() {
    failFlg = 0;
    failDispCnt = 0;
    placePriceText();
    stat = 0;
    visible = false;
    closeH_.remove();
    buyH_.remove();
    // A visit that bought nothing, or only opened the floor, skips interLoadPlay. Clearing levelUp
    // afterwards keeps a second _close, for instance through _remove, from calling it again.
    if (levelUp > 0 && parentMC_) parentMC_->parentMC->interLoadPlay();
    levelUp = 0;
}

nlohmann::json FloorPop::fields() const {
    // Not printed: the display objects, parent and listener handles: the picture shows them.
    URNO_NOT_PRINTED(color_transform, color_transform2, name_text, lv_text, seisan_text, price_text, lv_label,
                     seisan_label, buy_btn, close_btn, floor_icon, up_eff, fuka_mark, parentMC_, closeH_, buyH_);
    return URNO_FIELDS(stat, floorNo, souchiPrice, floorName, failFlg, failDispCnt, FAIL_DISP_CNT_MAX, PRICE_TEXT_STDX,
                       PRICE_TEXT_STDY, preRndNum, shade, levelUp);
}

}  // namespace urno
