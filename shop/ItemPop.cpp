/*
 * Fills the shared popup with one floor item: its picture, name, price and description. Buying and
 * closing go back through the shop scene, while ItemPopBase handles the presses and the display.
 */
#include "shop/ItemPop.h"

#include "runtime/display/Fields.h"
#include "shop/ShopPro.h"
#include "shop/ShopScene.h"

namespace urno {

ItemPop::ItemPop(const rt::Symbols& symbols) : ItemPopBase(symbols, "ItemPop") {}

void ItemPop::_open(int32_t floor, int32_t item, int32_t unlock, int32_t bought) {
    // Set before openCommon(), because that calls infoText(), which reads floorNo.
    floorNo = floor;
    floorName = GamePro::getFloorName(floor);
    floorNameShort = GamePro::getFloorNameShort(floor);
    if (item_icon) {
        // Frames are one above the indexes: floor 2, item 0 selects outer frame 3 and inner frame
        // 1.
        item_icon->gotoAndStop(floor + 1);
        if (auto in = item_icon->child<rt::MovieClip>("_in")) in->gotoAndStop(item + 1);
    }
    openCommon(item, unlock, bought, GamePro::getFloorItemPrice(floor, item), GamePro::getFloorItemName(floor, item));
}

std::string ItemPop::infoText() const {
    return ShopPro::floorItemInfoText(floorNo, itemNo, unlockFlg == 1 || buyFlg == 1);
}

bool ItemPop::buyThroughScreen() {
    return parentMC->buyFloorItem(floorNo, itemNo, itemPrice);
}
void ItemPop::closeThroughScreen() {
    parentMC->closeItemPop();
}

nlohmann::json ItemPop::fields() const {
    nlohmann::json j = ItemPopBase::fields();
    j.update(URNO_FIELDS(floorNo, floorName, floorNameShort, FLOOR_ITEM_MAGNI, FLOOR_ITEM_UNLOCK_NUM));
    return j;
}

}  // namespace urno
