#pragma once
#include <array>

#include "core/GamePro.h"
#include "shop/ItemPopBase.h"

namespace urno {

// The purchase popup of a main item (a richer pot): its picture, name,
// description with the gold per broken pot (or the taps still needed),
// price and buy button.
class MainItemPop : public ItemPopBase {
public:
    explicit MainItemPop(const rt::Symbols& symbols);

    std::array<int32_t, GamePro::MAIN_ITEM_MAX> MAIN_ITEM_MAGNI = GamePro::MAIN_ITEM_MAGNI;
    std::array<int32_t, GamePro::MAIN_ITEM_MAX> MAIN_ITEM_UNLOCK_NUM = GamePro::MAIN_ITEM_UNLOCK_NUM;

    void _open(int32_t itemNo, int32_t unlockFlg, int32_t buyFlg);

    std::string className() const override { return "MainItemPop"; }
    nlohmann::json fields() const override;

protected:
    std::string infoText() const override;
    bool buyThroughScreen() override;
    void closeThroughScreen() override;
};

}  // namespace urno
