#include "shop/MainItemPop.h"

#include "runtime/display/Fields.h"
#include "shop/ShopPro.h"
#include "shop/ShopScene.h"

namespace urno {

MainItemPop::MainItemPop(const rt::Symbols& symbols) : ItemPopBase(symbols, "MainItemPop") {}

void MainItemPop::_open(int32_t item, int32_t unlock, int32_t bought) {
    if (item_icon) item_icon->gotoAndStop(item + 1);
    openCommon(item, unlock, bought, GamePro::getMainItemPrice(item), GamePro::getMainItemName(item));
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
