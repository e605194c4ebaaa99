#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/GamePro.h"
#include "core/GameState.h"

namespace urno {

// The fixed rules of the shop and the data screen, free of display code:
// the scroll limit of the shop's column, the item popups' texts, which item
// is available or unlocked, the news check, the player's level and title.
class ShopPro {
public:
    ShopPro() = delete;

    using FloorInts = std::array<int32_t, GamePro::FLOOR_NUM_MAX>;
    using FloorItemInts = std::array<std::array<int32_t, GamePro::FLOOR_ITEM_MAX>, GamePro::FLOOR_NUM_MAX>;
    using MainItemInts = std::array<int32_t, GamePro::MAIN_ITEM_MAX>;

    // Rows shown: 11 before boss mode, all 14 after.
    static int32_t floorNumShown(int32_t bossModeFlg) { return bossModeFlg == 0 ? 11 : GamePro::FLOOR_NUM_MAX; }

    // Lower scroll limit for the column's top: the column (pot-field-sized
    // head, the rows, room for the menu bar) ends at the top of the menu bar.
    static int32_t culcMinY(int32_t floorNum, int32_t stdY, int32_t displaynHeight);

    // A main item can be looked at once its predecessor is bought.
    static bool isMainItemReady(const MainItemInts& mainItemBuyFlgArray, int32_t itemNo);
    // A floor item is unlocked once the floor owns enough devices.
    static bool isUnlockItem(int32_t souchiNum, int32_t itemNo);
    static bool isMainItemUnlocked(int32_t tapCount, int32_t itemNo);

    // Anything the shop has not shown yet: a floor item with news, or a main
    // item with news whose predecessor is bought.
    static bool hasShopNews(const FloorItemInts& floorItemCheckFlgArray, const MainItemInts& mainItemCheckFlgArray,
                            const MainItemInts& mainItemBuyFlgArray);

    // The item popups' description: the effect once unlocked or bought, the
    // unlock condition otherwise.
    static std::string floorItemInfoText(int32_t floorNo, int32_t itemNo, bool showEffect);
    static std::string mainItemInfoText(int32_t itemNo, bool showEffect);

    // The player's level: the highest open floor (0 when none is open).
    static int32_t culcChLv(const FloorInts& floorOpenFlgArray);
    static std::string chLvText(int32_t chLv) { return "Lv" + std::to_string(chLv); }
    // The title of a level; "" outside 0..13.
    static std::string getShougou(int32_t chLv);
    static const std::array<const char*, GamePro::FLOOR_NUM_MAX>& shougouArray();

    // The data screen's seven statistics: text field name and shown text.
    struct Statistic {
        const char* field;
        std::string text;
    };
    static constexpr int32_t STATISTIC_NUM = 7;
    static std::array<Statistic, STATISTIC_NUM> statisticTexts(const GameState& state);
};

}  // namespace urno
