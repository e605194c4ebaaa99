/*
 * Checks the fixed tables and the price formula of GamePro: names, prices, texts, rates and
 * multipliers of floors, devices and items. The getters are called without an object, so the tests
 * share no state and need no order. Device prices are compared as exact doubles, because another
 * way of multiplying could change the last digits. Indices outside a table belong to the contract:
 * a getter then answers "" or 0, and both ends of the range are probed.
 */
#include "core/GamePro.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using urno::GamePro;

// Characters (code points) of a UTF-8 text.
size_t charCount(const std::string& s) {
    size_t n = 0;
    // In UTF-8 the continuation bytes have the form 10xxxxxx, so counting the other bytes counts
    // characters: "。" is three bytes and adds 1.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// floor, owned, expected price (each value the exact double the chain gives)
struct PriceCase {
    int32_t floor;
    int32_t owned;
    double price;
};
// Floor 0 starts at 15 and grows by 1.15 for each device owned: 15, 17.25, 19.8375. The long
// decimals carry the rounding of the chain and must not be tidied.
const PriceCase kPriceCases[] = {
    {0, 0, 15},
    {0, 1, 17.25},
    {0, 2, 19.8375},
    {0, 3, 22.813124999999996},
    {0, 4, 26.235093749999994},
    {0, 10, 60.68336603561861},
    {3, -2, 2500},  // owned <= 0: the first device price
    {3, 0, 2500},
    {13, 0, 5000000000000000},
    {14, 0, 0},  // no such floor
    {-1, 5, 0},
};

TEST(GameProTest, SouchiPriceTable) {
    for (const auto& c : kPriceCases) {
        EXPECT_EQ(GamePro::getSouchiPrice(c.floor, c.owned), c.price) << c.floor << "," << c.owned;
    }
}

TEST(GameProTest, SouchiPriceIsChainedNotPow) {
    // Chained multiplication is the rule; pow() would differ in the last digit
    // for some counts, so compare with the chain written out.
    for (int32_t f = 0; f < GamePro::FLOOR_NUM_MAX; ++f) {
        // Zero owned gives the first price, the start of the chain; after that p is multiplied
        // once per count, so at step n it has had n roundings.
        double p = GamePro::getSouchiPrice(f, 0);
        for (int32_t n = 1; n < 300; ++n) {
            p *= 1.15;
            ASSERT_EQ(GamePro::getSouchiPrice(f, n), p) << f << "," << n;
        }
    }
}

TEST(GameProTest, SouchiPriceHugeCountsOverflowQuickly) {
    // Nothing caps the count: past the double range the price is infinite,
    // and a count near the int limit answers at once.
    EXPECT_TRUE(std::isinf(GamePro::getSouchiPrice(0, 100000)));
    // With a factor of 1.15 a price leaves the double range after roughly 5,000 steps, so a loop
    // over the count has to stop once it reaches infinity instead of running two billion times.
    EXPECT_TRUE(std::isinf(GamePro::getSouchiPrice(13, 2147483647)));
}

TEST(GameProTest, FloorNames) {
    EXPECT_EQ(GamePro::getFloorName(0), "あやしい洞窟のツボ");
    EXPECT_EQ(GamePro::getFloorNameShort(13), "魔王の城");
    EXPECT_EQ(GamePro::getFloorName(14), "");
    EXPECT_EQ(GamePro::getFloorName(-1), "");
    EXPECT_EQ(GamePro::getFloorNameShort(14), "");
}

TEST(GameProTest, GlitchFloorNamesAreByteExact) {
    // "?o?OPx?" U+2026 U+FF88 U+300D "@@"
    const std::string full = "?o?OPx?\xE2\x80\xA6\xEF\xBE\x88\xE3\x80\x8D@@";
    EXPECT_EQ(GamePro::getFloorName(9), full);
    // Seven ASCII characters, three of three bytes each and the two "@" make 12 characters in 18
    // bytes. The short name drops just the two "@".
    EXPECT_EQ(charCount(GamePro::getFloorName(9)), 12u);
    EXPECT_EQ(GamePro::getFloorNameShort(9), full.substr(0, full.size() - 2));
}

TEST(GameProTest, FloorItemNamesAndPrices) {
    EXPECT_EQ(GamePro::getFloorItemName(2, 0), "せかいちず ");
    // The trailing space belongs to the name, so trimming the table would break this.
    EXPECT_EQ(GamePro::getFloorItemName(2, 0).back(), ' ');
    EXPECT_EQ(GamePro::getFloorItemName(13, 2), "最後の扉");
    EXPECT_EQ(GamePro::getFloorItemPrice(0, 0), 150);
    EXPECT_EQ(GamePro::getFloorItemPrice(7, 2), 800000000000);
    // 4e19 is more than an unsigned 64-bit integer can hold (about 1.8e19), so item prices have to
    // be doubles.
    EXPECT_EQ(GamePro::getFloorItemPrice(13, 2), 4e19);
    EXPECT_EQ(GamePro::getFloorItemPrice(13, 2), 40000000000000000000.0);
    // A balance of the same size can pay it.
    double balance = 40000000000000000000.0;
    EXPECT_TRUE(GamePro::getFloorItemPrice(13, 2) <= balance);
    // The next double below 4e19 is 8192 less, and that balance must already be too small.
    EXPECT_FALSE(GamePro::getFloorItemPrice(13, 2) <= std::nextafter(balance, 0.0));
}

// floor, slot: every getter answers "" or 0 outside the tables
struct OutCase {
    int32_t floor;
    int32_t slot;
};
// Slot 3 of floor 0 would land on floor 1's first item in an unchecked table. The lowest int is
// written as -2147483647 - 1 because 2147483648 is no int literal.
const OutCase kOutCases[] = {{0, 3}, {0, -1}, {14, 0}, {-1, 0}, {-2147483647 - 1, 1}, {2147483647, 2}};

TEST(GameProTest, FloorItemOutsideTable) {
    for (const auto& c : kOutCases) {
        EXPECT_EQ(GamePro::getFloorItemPrice(c.floor, c.slot), 0) << c.floor << "," << c.slot;
        EXPECT_EQ(GamePro::getFloorItemName(c.floor, c.slot), "");
        EXPECT_EQ(GamePro::getFloorItemText(c.floor, c.slot), "");
    }
}

TEST(GameProTest, MainItems) {
    EXPECT_EQ(GamePro::getMainItemName(0), "民家のツボ");
    EXPECT_EQ(GamePro::getMainItemName(3), "王さまのツボ");
    EXPECT_EQ(GamePro::getMainItemPrice(3), 5000000000);
    EXPECT_EQ(GamePro::getMainItemPrice(4), 0);
    EXPECT_EQ(GamePro::getMainItemName(-1), "");
    EXPECT_EQ(GamePro::getMainItemText(4), "");
}

TEST(GameProTest, FlavourTextsKeepTheirShape) {
    const std::string maru = "。";
    const std::string hatena = "？";
    for (int32_t f = 0; f < GamePro::FLOOR_NUM_MAX; ++f) {
        for (int32_t s = 0; s < GamePro::FLOOR_ITEM_MAX; ++s) {
            std::string t = GamePro::getFloorItemText(f, s);
            size_t n = charCount(t);
            EXPECT_GE(n, 6u) << f << "," << s;
            EXPECT_LE(n, 21u) << f << "," << s;
            // The last item of the last floor is the one text that ends in a question mark.
            const std::string& end = (f == 13 && s == 2) ? hatena : maru;
            // The length test comes first, since t.size() - end.size() is unsigned and would wrap
            // for a shorter text.
            EXPECT_TRUE(t.size() >= end.size() && t.compare(t.size() - end.size(), end.size(), end) == 0)
                << f << "," << s << " " << t;
        }
    }
    for (int32_t i = 0; i < GamePro::MAIN_ITEM_MAX; ++i) {
        std::string t = GamePro::getMainItemText(i);
        size_t n = charCount(t);
        EXPECT_GE(n, 17u) << i;
        EXPECT_LE(n, 28u) << i;
        EXPECT_EQ(t.compare(t.size() - maru.size(), maru.size(), maru), 0) << i;
    }
}

TEST(GameProTest, RatesAndMultipliers) {
    EXPECT_EQ(GamePro::SOUCHI_MPS_ARRAY[9], 1199998.8);
    EXPECT_EQ(GamePro::SOUCHI_MPS_ARRAY[13], 250000000000);
    // The three multipliers are 2, 20 and 200, so a floor with all its items earns 8000 times its
    // base rate.
    EXPECT_EQ(GamePro::FLOOR_ITEM_MAGNI[0] * GamePro::FLOOR_ITEM_MAGNI[1] * GamePro::FLOOR_ITEM_MAGNI[2], 8000);
    EXPECT_EQ(GamePro::FLOOR_ITEM_UNLOCK_NUM[2], 100);
    EXPECT_EQ(GamePro::MAIN_ITEM_UNLOCK_NUM[3], 2000);
    EXPECT_EQ(GamePro::MAIN_ITEM_MAGNI[3], 1000000);
}

}  // namespace
