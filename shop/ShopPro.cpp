/*
 * Works out the shop's and data screen's rules and texts from plain values, without keeping state
 * between calls. The flag arrays, tap counts and device counts come in as arguments, and limits,
 * prices' multipliers and names come from GamePro. The range checks come before the array
 * accesses, so a bad item or floor number gives false or an empty string.
 */
#include "shop/ShopPro.h"

#include "core/MyUtil.h"

namespace urno {

int32_t ShopPro::culcMinY(int32_t floorNum, int32_t stdY, int32_t displaynHeight) {
    int32_t total = GamePro::CHARA_FIELD_HEIGHT + GamePro::FLOOR_HEIGHT * floorNum + GamePro::MENU_BAR_HEIGHT - stdY;
    // A column shorter than the display cannot scroll, hence 0. Otherwise the overhang is returned
    // as a negative position: a total of 1500 on a display of 960 gives -540.
    if (total < displaynHeight) return 0;
    return -(total - displaynHeight);
}

bool ShopPro::isMainItemReady(const MainItemInts& bought, int32_t itemNo) {
    if (itemNo < 0 || itemNo >= GamePro::MAIN_ITEM_MAX) return false;
    // Item 0 has no predecessor. Testing it first also keeps index -1 from being read.
    return itemNo == 0 || bought[static_cast<size_t>(itemNo - 1)] == 1;
}

bool ShopPro::isUnlockItem(int32_t souchiNum, int32_t itemNo) {
    if (itemNo < 0 || itemNo >= GamePro::FLOOR_ITEM_MAX) return false;
    return GamePro::FLOOR_ITEM_UNLOCK_NUM[static_cast<size_t>(itemNo)] <= souchiNum;
}

bool ShopPro::isMainItemUnlocked(int32_t tapCount, int32_t itemNo) {
    if (itemNo < 0 || itemNo >= GamePro::MAIN_ITEM_MAX) return false;
    return tapCount >= GamePro::MAIN_ITEM_UNLOCK_NUM[static_cast<size_t>(itemNo)];
}

// Only state 1 counts as news; the shop turns it into 2 once shown. An item whose predecessor is
// not bought stays silent, so the notice never points at something the shop still covers.
bool ShopPro::hasShopNews(const FloorItemInts& floorCheck, const MainItemInts& mainCheck, const MainItemInts& mainBuy) {
    for (const auto& floor : floorCheck)
        for (int32_t flg : floor)
            if (flg == 1) return true;
    for (int32_t i = 0; i < GamePro::MAIN_ITEM_MAX; ++i)
        if (mainCheck[static_cast<size_t>(i)] == 1 && isMainItemReady(mainBuy, i)) return true;
    return false;
}

std::string ShopPro::floorItemInfoText(int32_t floorNo, int32_t itemNo, bool showEffect) {
    if (floorNo < 0 || floorNo >= GamePro::FLOOR_NUM_MAX || itemNo < 0 || itemNo >= GamePro::FLOOR_ITEM_MAX) return {};
    auto slot = static_cast<size_t>(itemNo);
    if (showEffect)
        return GamePro::getFloorItemText(floorNo, itemNo) + "（" + GamePro::getFloorNameShort(floorNo) + "の探索力が" +
               std::to_string(GamePro::FLOOR_ITEM_MAGNI[slot]) + "倍）";
    // Device counts read as they are; only tap counts get grouped.
    return GamePro::getFloorName(floorNo) + std::to_string(GamePro::FLOOR_ITEM_UNLOCK_NUM[slot]) + "個でアンロック";
}

std::string ShopPro::mainItemInfoText(int32_t itemNo, bool showEffect) {
    if (itemNo < 0 || itemNo >= GamePro::MAIN_ITEM_MAX) return {};
    auto i = static_cast<size_t>(itemNo);
    // The amount shown is three times the item's multiplier, so a multiplier of 5 would read as
    // 15.
    if (showEffect)
        return GamePro::getMainItemText(itemNo) + "（１個破壊につき約" +
               MyUtil::countDigits(3 * GamePro::MAIN_ITEM_MAGNI[i]) + "G獲得）";
    return "ツボタップ" + MyUtil::countDigits(GamePro::MAIN_ITEM_UNLOCK_NUM[i]) + "回でアンロック";
}

// Searches from the top down and ignores gaps: with floors 0, 1 and 4 open the level is 4.
int32_t ShopPro::culcChLv(const FloorInts& open) {
    for (int32_t i = GamePro::FLOOR_NUM_MAX - 1; i >= 0; --i)
        if (open[static_cast<size_t>(i)] == 1) return i;
    return 0;
}

const std::array<const char*, GamePro::FLOOR_NUM_MAX>& ShopPro::shougouArray() {
    // The index is the level. Each of the entries has to be filled, since a missing one would be a
    // null pointer that getShougou turns into a string.
    static const std::array<const char*, GamePro::FLOOR_NUM_MAX> titles{
        "しょしんしゃ", "ドジっ子級",   "もう、慣れましたか？",   "ストレス発散",      "ポルターガイスト級",
        "落雷級",       "台風級",       "魔王とか余裕で勝てる系", "巨大竜巻級",        "マグニチュード10",
        "破壊神シヴァ", "死神タナトス", "天空神ウーラノス",       "創造神オメテオトル"};
    return titles;
}

std::string ShopPro::getShougou(int32_t chLv) {
    if (chLv < 0 || chLv >= GamePro::FLOOR_NUM_MAX) return {};
    return shougouArray()[static_cast<size_t>(chLv)];
}

std::array<ShopPro::Statistic, ShopPro::STATISTIC_NUM> ShopPro::statisticTexts(const GameState& s) {
    // Each entry pairs a text field's name with its text, so the names must match the layout. The
    // entries must also number STATISTIC_NUM, or the rest would hold null names.
    return {{{"totalMakeMoney_text", MyUtil::moneyText(s.totalMakeMoney)},
             {"moneyMax_text", MyUtil::moneyText(s.moneyMax)},
             {"tapCount_text", MyUtil::kaiText(s.tapCount)},
             {"tapMakeMoney_text", MyUtil::moneyText(s.tapMakeMoney)},
             {"feverTimeNum_text", MyUtil::kaiText(s.feverTimeNum)},
             {"feverTotalMoney_text", MyUtil::moneyText(s.feverTotalMoney)},
             {"feverMoneyMax_text", MyUtil::moneyText(s.feverMoneyMax)}}};
}

}  // namespace urno
