// The shop's and the data screen's fixed rules: scroll limit, item texts,
// availability, news, level and title, statistics texts.
#include <gtest/gtest.h>

#include "core/GamePro.h"
#include "core/GameState.h"
#include "shop/ShopPro.h"

using urno::GamePro;
using urno::ShopPro;

// The expected limits follow menu bar top minus column length: (stdY + height - 200) - (500 + 226
// * rows). For 11 rows at 960 that is 760 - 2986 = -2226, and at 1136 with stdY -88 it is 848 -
// 2986 = -2138. A positive result becomes 0: one row with stdY -100 and height 1160 gives 860 -
// 726 = 134, so 0.
TEST(ShopProTest, MinYEndsTheColumnAtTheMenuBar) {
    // floor rows, stdY, display height, expected MIN_Y
    struct Case {
        int rows, stdY, height, minY;
    } cases[] = {
        {11, 0, 960, -2226},    {14, 0, 960, -2904},     // the stage's own height
        {11, -88, 1136, -2138}, {14, -88, 1136, -2816},  // a taller phone
        {0, 0, 960, 0},         {1, -100, 1160, 0},      // a column shorter than the display does not scroll
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShopPro::culcMinY(c.rows, c.stdY, c.height), c.minY) << c.rows << " rows, stdY " << c.stdY;
    // The argument is the boss mode flag, which raises the column from 11 floors to 14.
    EXPECT_EQ(ShopPro::floorNumShown(0), 11);
    EXPECT_EQ(ShopPro::floorNumShown(1), 14);
}

TEST(ShopProTest, MainItemTextsShowTheGoldPerPotOrTheTapsToGo) {
    // item, tail of the effect text, unlock text
    struct Case {
        int item;
        const char* tail;
        const char* unlock;
    } cases[] = {
        {0, "（１個破壊につき約60G獲得）", "ツボタップ100回でアンロック"},
        {1, "（１個破壊につき約1,200G獲得）", "ツボタップ500回でアンロック"},
        {2, "（１個破壊につき約30,000G獲得）", "ツボタップ1,200回でアンロック"},
        {3, "（１個破壊につき約3,000,000G獲得）", "ツボタップ2,000回でアンロック"},
    };
    for (const auto& c : cases) {
        std::string effect = ShopPro::mainItemInfoText(c.item, true);
        // With the flag true, the text is the item's own description followed by the gold per pot,
        // grouped in thousands.
        EXPECT_EQ(effect, GamePro::getMainItemText(c.item) + c.tail) << c.item;
        EXPECT_EQ(ShopPro::mainItemInfoText(c.item, false), c.unlock) << c.item;
    }
    // Items run from 0 to 3; an index past either end yields an empty string whichever flag is
    // passed.
    EXPECT_EQ(ShopPro::mainItemInfoText(4, true), "");
    EXPECT_EQ(ShopPro::mainItemInfoText(-1, false), "");
}

TEST(ShopProTest, FloorItemTextsNameTheFloorAndKeepCountsUngrouped) {
    // floor, slot, effect tail, unlock text
    struct Case {
        int floor, slot;
        const char* tail;
        const char* unlock;
    } cases[] = {
        {0, 0, "（あやしい洞窟の探索力が2倍）", "あやしい洞窟のツボ0個でアンロック"},
        {1, 1, "（草原の探索力が20倍）", "草原のツボ20個でアンロック"},
        {2, 2, "（荒れた民家の探索力が200倍）", "荒れた民家のツボ100個でアンロック"},
        {13, 2, "（魔王の城の探索力が200倍）", "魔王の城のツボ100個でアンロック"},
    };
    for (const auto& c : cases) {
        // The three slots multiply the floor by 2, 20 and 200, and unlock at 0, 20 and 100
        // devices. The tail names the floor, so both the text and the floor name must come from
        // the same index.
        EXPECT_EQ(ShopPro::floorItemInfoText(c.floor, c.slot, true),
                  GamePro::getFloorItemText(c.floor, c.slot) + c.tail);
        EXPECT_EQ(ShopPro::floorItemInfoText(c.floor, c.slot, false), c.unlock);
    }
    // The garbled floor keeps its name exactly, "@@" included.
    EXPECT_EQ(ShopPro::floorItemInfoText(9, 1, false), GamePro::getFloorName(9) + "20個でアンロック");
    // Floor 14 and slot 3 are each one past the last valid index.
    EXPECT_EQ(ShopPro::floorItemInfoText(14, 0, true), "");
    EXPECT_EQ(ShopPro::floorItemInfoText(0, 3, true), "");
}

TEST(ShopProTest, AvailabilityAndUnlocking) {
    ShopPro::MainItemInts bought{};
    // Item 0 has no predecessor, so it is ready with nothing bought; each later item needs the one
    // before it.
    EXPECT_TRUE(ShopPro::isMainItemReady(bought, 0));
    EXPECT_FALSE(ShopPro::isMainItemReady(bought, 1));
    bought[0] = 1;
    EXPECT_TRUE(ShopPro::isMainItemReady(bought, 1));
    EXPECT_FALSE(ShopPro::isMainItemReady(bought, 2));
    EXPECT_FALSE(ShopPro::isMainItemReady(bought, 4));

    // devices on the floor, slot, unlocked
    struct Case {
        int devices, slot;
        bool unlocked;
    } cases[] = {{0, 0, true}, {19, 1, false}, {20, 1, true}, {99, 2, false}, {100, 2, true}, {500, 3, false}};
    // Thresholds are inclusive: 19 devices keep slot 1 locked and 20 open it. Slot 3 does not
    // exist, so even 500 devices leave it locked.
    for (const auto& c : cases)
        EXPECT_EQ(ShopPro::isUnlockItem(c.devices, c.slot), c.unlocked) << c.devices << "/" << c.slot;

    EXPECT_FALSE(ShopPro::isMainItemUnlocked(99, 0));
    EXPECT_TRUE(ShopPro::isMainItemUnlocked(100, 0));
    EXPECT_FALSE(ShopPro::isMainItemUnlocked(1999, 3));
    EXPECT_TRUE(ShopPro::isMainItemUnlocked(2000, 3));
}

TEST(ShopProTest, NewsWaitsForTheMainItemsPredecessor) {
    ShopPro::FloorItemInts floors{};
    ShopPro::MainItemInts check{}, bought{};
    EXPECT_FALSE(ShopPro::hasShopNews(floors, check, bought));
    check[1] = 1;  // 500 taps reached before item 0 was bought
    EXPECT_FALSE(ShopPro::hasShopNews(floors, check, bought));
    bought[0] = 1;
    EXPECT_TRUE(ShopPro::hasShopNews(floors, check, bought));
    check[1] = 2;  // seen
    EXPECT_FALSE(ShopPro::hasShopNews(floors, check, bought));
    // check[1] is still 2 here, so the news can come from this floor item alone.
    floors[12][2] = 1;  // floors beyond the shown ones count too
    EXPECT_TRUE(ShopPro::hasShopNews(floors, check, bought));
}

TEST(ShopProTest, LevelIsTheHighestOpenFloorAndNamesTheTitle) {
    ShopPro::FloorInts open{};
    EXPECT_EQ(ShopPro::culcChLv(open), 0);
    EXPECT_EQ(ShopPro::chLvText(0), "Lv0");
    EXPECT_EQ(ShopPro::getShougou(0), "しょしんしゃ");
    // Opens floors 0 to 4; the level is the highest index, 4, not the count of five.
    for (int i = 0; i <= 4; ++i) open[static_cast<size_t>(i)] = 1;
    EXPECT_EQ(ShopPro::culcChLv(open), 4);
    EXPECT_EQ(ShopPro::getShougou(4), "ポルターガイスト級");
    ShopPro::FloorInts top{};
    top[13] = 1;  // the floors below need not be open
    EXPECT_EQ(ShopPro::culcChLv(top), 13);
    EXPECT_EQ(ShopPro::chLvText(13), "Lv13");
    EXPECT_EQ(ShopPro::getShougou(13), "創造神オメテオトル");
    EXPECT_EQ(ShopPro::getShougou(14), "");
    EXPECT_EQ(ShopPro::getShougou(-1), "");
}

TEST(ShopProTest, StatisticsAreGroupedWithTheirSuffixes) {
    urno::GameState s;
    // This total is above the range of a 64-bit integer, so the digits have to be formatted from
    // the double.
    s.totalMakeMoney = 40000000000000000000.0;
    // Rounding comes before grouping, so 999.5 gains a digit and a comma and reads 1,000.
    s.moneyMax = 999.5;
    s.tapCount = 1234567;
    s.tapMakeMoney = 0;
    s.feverTimeNum = 1000;
    // From 1e21 the number is written with an exponent and gets no commas.
    s.feverTotalMoney = 1e21;
    s.feverMoneyMax = 22.813124999999996;
    auto t = ShopPro::statisticTexts(s);
    const char* expected[][2] = {
        {"totalMakeMoney_text", "40,000,000,000,000,000,000 G"},
        {"moneyMax_text", "1,000 G"},
        {"tapCount_text", "1,234,567回"},
        {"tapMakeMoney_text", "0 G"},
        {"feverTimeNum_text", "1,000回"},
        {"feverTotalMoney_text", "1e+21 G"},
        {"feverMoneyMax_text", "23 G"},
    };
    // The same index reads both tables, so expected must keep the order in which statisticTexts
    // returns its entries.
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_STREQ(t[i].field, expected[i][0]);
        EXPECT_EQ(t[i].text, expected[i][1]) << t[i].field;
    }
}
