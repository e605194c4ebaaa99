/*
 * Runs the display and the buttons of a purchase popup, while derived classes supply the
 * description and the calls that buy and close. openCommon() stores the item, fills the texts and
 * attaches the handlers; play_loop() then updates the button tint and any refusal shake until
 * _close() resets both the price text and the state. The scene must be given through _set() first,
 * since without it the buttons do nothing.
 */
#include "shop/ItemPopBase.h"

#include <utility>

#include "core/Main.h"
#include "core/MyUtil.h"
#include "game/PriceShake.h"
#include "game/TextFit.h"
#include "runtime/base/Num.h"
#include "runtime/display/Fields.h"
#include "runtime/display/TextField.h"
#include "shop/ShopScene.h"

namespace urno {

ItemPopBase::ItemPopBase(const rt::Symbols& symbols, const std::string& symbol) : rt::MovieClip(symbols, symbol) {
    item_icon = child<rt::MovieClip>("item_icon");
    name_text = child<rt::TextField>("name_text");
    info_text = child<rt::TextField>("info_text");
    price_text = child<rt::TextField>("price_text");
    zumi_text = getChildByName("zumi_text");
    lock_mark = getChildByName("lock_mark");
    buy_btn = getChildByName("buy_btn");
    close_btn = getChildByName("close_btn");
    if (price_text) {
        // The whole-number home position, which the shake is given and priceHome() restores.
        PRICE_TEXT_STDX = rt::toInt32(price_text->x);
        PRICE_TEXT_STDY = rt::toInt32(price_text->y);
    }
    stat = 0;
    visible = false;
}

ItemPopBase::~ItemPopBase() {
    // Both handlers capture this, so they are removed before the popup goes.
    closeH_.remove();
    buyH_.remove();
}

void ItemPopBase::priceHome() {
    if (!price_text) return;
    price_text->x = PRICE_TEXT_STDX;
    price_text->y = PRICE_TEXT_STDY;
}

void ItemPopBase::_set(ShopScene* scene) {
    parentMC = scene;
}

void ItemPopBase::openCommon(int32_t item, int32_t unlock, int32_t bought, double price, std::string name) {
    itemNo = item;
    unlockFlg = unlock;
    buyFlg = bought;
    itemPrice = price;
    itemName = std::move(name);
    // A refusal still shaking from the previous item ends here.
    failFlg = 0;
    failDispCnt = 0;
    priceHome();
    if (price_text) price_text->setTextColor(PRICE_COLOR);
    // Runs after the item fields are stored, since the texts and marks are worked out from them.
    _reload();
    stat = 1;
    visible = true;
    // Reopening an open popup must not double the handlers.
    closeH_.remove();
    buyH_.remove();
    if (close_btn) closeH_ = close_btn->addEventListener(rt::Event::MOUSE_DOWN, [this](rt::Event&) { _close_btn(); });
    if (buy_btn) buyH_ = buy_btn->addEventListener(rt::Event::MOUSE_DOWN, [this](rt::Event&) { _buy_btn(); });
    reloadTint();
}

void ItemPopBase::reloadTint() {
    if (!buy_btn || !parentMC) return;
    // An affordable price gives 1, the button's normal colours; otherwise a shade of 0.4 would
    // give 0.6. Only the colour changes, so the button still takes presses.
    float k = parentMC->main().checkBuy(itemPrice) ? 1.0f : static_cast<float>(1 - shade);
    buy_btn->colorTransform = {k, k, k, 1};
}

void ItemPopBase::_reload() {
    if (name_text) name_text->setText(itemName);
    if (info_text) info_text->setText(infoText());
    fitText(price_text, MyUtil::moneyText(itemPrice));
    bool bought = buyFlg == 1;
    if (zumi_text) zumi_text->visible = bought;
    if (buy_btn) buy_btn->visible = !bought;
    // A bought item shows no lock, even when unlockFlg is 0.
    if (lock_mark) lock_mark->visible = !bought && unlockFlg == 0;
}

void ItemPopBase::play_loop() {
    if (stat == 0) return;
    reloadTint();  // follows the gold while the popup stays open
    // Without a refusal failFlg is 0 and shakePrice() is not called, so the price text stays where
    // it is.
    if (failFlg == 1 && shakePrice(failFlg, failDispCnt, preRndNum, FAIL_DISP_CNT_MAX, price_text.get(),
                                   PRICE_TEXT_STDX, PRICE_TEXT_STDY)) {
        priceHome();
        if (price_text) price_text->setTextColor(PRICE_COLOR);
    }
}

void ItemPopBase::_close() {
    // Closing in the middle of a shake must not leave the price displaced or in the refusal
    // colour.
    failFlg = 0;
    failDispCnt = 0;
    priceHome();
    if (price_text) price_text->setTextColor(PRICE_COLOR);
    stat = 0;
    visible = false;
    closeH_.remove();
    buyH_.remove();
}

void ItemPopBase::setFailDisp() {
    failFlg = 1;
    // Back to 0, so a second refusal during a shake starts the count again.
    failDispCnt = 0;
    if (price_text) price_text->setTextColor(FAIL_COLOR);
}

void ItemPopBase::_close_btn() {
    if (!parentMC) return;
    // The local copy still reaches the scene for the sound, whatever closing does to parentMC.
    ShopScene* scene = parentMC;
    closeThroughScreen();
    scene->main().playSE("clickSound");
}

void ItemPopBase::_buy_btn() {
    // Only an unlocked item not yet bought goes on; any other press ends here without the beep or
    // the shake.
    if (!parentMC || buyFlg != 0 || unlockFlg != 1) return;
    ShopScene* scene = parentMC;
    if (buyThroughScreen()) {
        scene->reloadItemIcon();
        closeThroughScreen();
        scene->main().playSE("buySound");
        scene->main().interLoadPlay();  // the answer does not matter here
    } else {
        scene->main().playSE("beepSound");
        setFailDisp();
    }
}

nlohmann::json ItemPopBase::fields() const {
    // Not printed: the display objects, parent and listener handles: the picture shows them.
    URNO_NOT_PRINTED(parentMC, item_icon, name_text, info_text, price_text, zumi_text, lock_mark, buy_btn, close_btn,
                     closeH_, buyH_);
    return URNO_FIELDS(stat, itemNo, unlockFlg, buyFlg, itemPrice, itemName, failFlg, failDispCnt, FAIL_DISP_CNT_MAX,
                       PRICE_TEXT_STDX, PRICE_TEXT_STDY, preRndNum, shade);
}

}  // namespace urno
