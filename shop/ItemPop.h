#pragma once
#include <array>

#include "core/GamePro.h"
#include "shop/ItemPopBase.h"

namespace urno {

// The purchase popup of a floor item: its picture, name, description with
// the floor's multiplier (or the devices still needed), price and buy button.
class ItemPop : public ItemPopBase {
public:
    explicit ItemPop(const rt::Symbols& symbols);

    int32_t floorNo = 0;
    std::string floorName, floorNameShort;
    std::array<int32_t, GamePro::FLOOR_ITEM_MAX> FLOOR_ITEM_MAGNI = GamePro::FLOOR_ITEM_MAGNI;
    std::array<int32_t, GamePro::FLOOR_ITEM_MAX> FLOOR_ITEM_UNLOCK_NUM = GamePro::FLOOR_ITEM_UNLOCK_NUM;

    void _open(int32_t floorNo, int32_t itemNo, int32_t unlockFlg, int32_t buyFlg);

    std::string className() const override { return "ItemPop"; }
    nlohmann::json fields() const override;

protected:
    std::string infoText() const override;
    bool buyThroughScreen() override;
    void closeThroughScreen() override;
};

}  // namespace urno
