#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace urno {

// The game's fixed balance sheet: names, prices, rates,
// multipliers and unlock thresholds, and the layout heights the scrolling
// screens share. Nothing here is state and nothing is saved; prices and rates
// are looked up from the saved counts.
class GamePro {
public:
    GamePro() = delete;

    static constexpr int32_t FLOOR_NUM_MAX = 14;
    static constexpr int32_t FLOOR_ITEM_MAX = 3;
    static constexpr int32_t MAIN_ITEM_MAX = 4;

    static constexpr int32_t CHARA_FIELD_HEIGHT = 500;
    static constexpr int32_t FLOOR_HEIGHT = 226;
    static constexpr int32_t MENU_BAR_HEIGHT = 200;
    static constexpr int32_t INFO_BAR_HEIGHT = 80;

    // Gold per second of one device, per floor.
    static constexpr std::array<double, FLOOR_NUM_MAX> SOUCHI_MPS_ARRAY{
        0.1, 0.5, 2, 10, 40, 100, 400, 6666, 98765, 1199998.8, 20000000, 130000000, 3120000000, 250000000000};

    static constexpr std::array<int32_t, FLOOR_ITEM_MAX> FLOOR_ITEM_MAGNI{2, 20, 200};
    static constexpr std::array<int32_t, FLOOR_ITEM_MAX> FLOOR_ITEM_UNLOCK_NUM{0, 20, 100};
    static constexpr std::array<int32_t, MAIN_ITEM_MAX> MAIN_ITEM_MAGNI{20, 400, 10000, 1000000};
    static constexpr std::array<int32_t, MAIN_ITEM_MAX> MAIN_ITEM_UNLOCK_NUM{100, 500, 1200, 2000};

    // Out-of-range indices give "" or 0, never an error.
    static std::string getFloorName(int32_t floor);
    static std::string getFloorNameShort(int32_t floor);
    static double getSouchiPrice(int32_t floor, int32_t owned);
    static double getFloorItemPrice(int32_t floor, int32_t slot);
    static std::string getFloorItemName(int32_t floor, int32_t slot);
    static std::string getFloorItemText(int32_t floor, int32_t slot);
    static std::string getMainItemName(int32_t index);
    static std::string getMainItemText(int32_t index);
    static double getMainItemPrice(int32_t index);
};

}  // namespace urno
