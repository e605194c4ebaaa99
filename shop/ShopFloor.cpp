/*
 * Builds one row completely in its constructor: the floor number picks the frames and the printed
 * number, and the release flag decides whether the cover shows. After that the row is passive, and
 * ShopScene moves it and updates its marks.
 */
#include "shop/ShopFloor.h"

#include <string>

#include "runtime/display/Fields.h"
#include "runtime/display/TextField.h"

namespace urno {

ShopFloor::ShopFloor(const rt::Symbols& symbols, ShopScene* parent, int32_t number, int32_t release)
    : rt::MovieClip(symbols, "ShopFloor"), parentMC(parent), myNumber(number), releaseFlg(release) {
    gotoAndStop(myNumber + 1);
    mouseEnabled = false;
    if (auto fuka = getChildByName("fuka_mark")) {
        fuka->visible = releaseFlg == 0;
        fuka->mouseEnabled = false;
    }
    // Two frames choose each picture, the outer by floor and the inner by slot. For myNumber 4 and
    // slot 2, the icon goes to frame 5 and its `_in` to frame 3.
    for (int32_t j = 0; j < 3; ++j) {
        auto icon = itemIcon(j);
        if (!icon) continue;
        icon->gotoAndStop(myNumber + 1);
        // The picture belongs to the frame just entered: look it up afterwards.
        if (auto in = icon->child<rt::MovieClip>("_in")) in->gotoAndStop(j + 1);
    }
    if (auto num = child<rt::TextField>("num_text")) num->setText(std::to_string(myNumber + 1));
}

std::shared_ptr<rt::MovieClip> ShopFloor::itemIcon(int32_t j) const {
    if (j < 0 || j > 2) return nullptr;
    return child<rt::MovieClip>("item_icon" + std::to_string(j));
}

nlohmann::json ShopFloor::fields() const {
    // Not printed: the parent.
    URNO_NOT_PRINTED(parentMC);
    return URNO_FIELDS(myNumber, releaseFlg);
}

}  // namespace urno
