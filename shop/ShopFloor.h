#pragma once
#include <cstdint>
#include <memory>

#include "runtime/display/MovieClip.h"

namespace urno {

class ShopScene;

// One floor's row in the shop: the floor's picture (frame floor + 1), its
// number, a cover while the floor is not open (`fuka_mark`) and its three
// item icons `item_icon0`..`item_icon2`. The row takes no input itself;
// the screen listens on its icons.
class ShopFloor : public rt::MovieClip {
public:
    ShopFloor(const rt::Symbols& symbols, ShopScene* parentMC, int32_t myNumber, int32_t releaseFlg);

    ShopScene* parentMC;
    int32_t myNumber;
    int32_t releaseFlg;  // 1 when the floor is open

    // The icon of item slot j (0..2); nullptr outside.
    std::shared_ptr<rt::MovieClip> itemIcon(int32_t j) const;

    std::string className() const override { return "ShopFloor"; }
    nlohmann::json fields() const override;
};

}  // namespace urno
