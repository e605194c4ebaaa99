#include "shop/MainItemPop.h"

#include "shop/ShopPro.h"
#include "shop/ShopScene.h"
#include "runtime/display/Fields.h"

namespace urno {

MainItemPop::MainItemPop() : ItemPopBase("MainItemPop") {}

void MainItemPop::_set(ShopScene* scene) {
    parentMC = scene;
    MAIN_ITEM_MAGNI = ShopScene::MAIN_ITEM_MAGNI;
    MAIN_ITEM_UNLOCK_NUM = ShopScene::MAIN_ITEM_UNLOCK_NUM;
}

void MainItemPop::_open(int32_t item, int32_t unlock, int32_t bought) {
    itemNo = item;
    unlockFlg = unlock;
    buyFlg = bought;
    itemPrice = GamePro::getMainItemPrice(itemNo);
    itemName = GamePro::getMainItemName(itemNo);
    if (item_icon) item_icon->gotoAndStop(itemNo + 1);
    openCommon();
}

std::string MainItemPop::infoText() const {
    return ShopPro::mainItemInfoText(itemNo, unlockFlg == 1 || buyFlg == 1);
}

// On a refusal the screen beeps too and the popup beeps again: the second
// restarts the same sound, so one beep is heard.
bool MainItemPop::buyThroughScreen() {
    return parentMC->buyMainItem(itemNo, itemPrice);
}
void MainItemPop::closeThroughScreen() {
    parentMC->closeMainItemPop();
}

nlohmann::json MainItemPop::fields() const {
    nlohmann::json j = ItemPopBase::fields();
    j.update(URNO_FIELDS(MAIN_ITEM_MAGNI, MAIN_ITEM_UNLOCK_NUM));
    return j;
}

}  // namespace urno
