// The key table: what the game writes under each key it knows, and what a
// tree from outside must hold to be taken in.
#include "store/SaveKeyTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/store/GameTree.h"

using rt::Value;

namespace {

// store, the tree as JSON, the key a refusal names ("" when it is taken in)
struct CheckCase {
    const char* store;
    const char* json;
    const char* refused;
};

const CheckCase kCases[] = {
    // gold: finite, never below 0; any size the balance can reach
    {"urno", R"({"money": "lots"})", "money"},
    {"urno", R"({"money": -1})", "money"},
    {"urno", R"({"money": null})", "money"},
    {"urno", R"({"money": true})", "money"},
    {"urno", R"({"money": [5]})", "money"},
    {"urno", R"({"money": 0})", ""},
    {"urno", R"({"money": 1.2e29, "moneyMax": 1.7976931348623157e308})", ""},
    {"urno", R"({"totalMakeMoney": -0.5})", "totalMakeMoney"},
    {"urno", R"({"feverUrnoMoneyKiroku": -3})", "feverUrnoMoneyKiroku"},
    // clock copies: any finite time
    {"urno", R"({"lastFeverTime": -2370000, "lastTime": 0, "interTimeNum": -12.5})", ""},
    {"urno", R"({"lastTime": "yesterday"})", "lastTime"},
    // counters: whole numbers in the game's int range
    {"urno", R"({"savelastIterator": "abc"})", "savelastIterator"},
    {"urno", R"({"savelastIterator": 1e300})", "savelastIterator"},
    {"urno", R"({"savelastIterator": 2147483648})", "savelastIterator"},
    {"urno", R"({"savelastIterator": -2147483648, "tapCount": 2147483647})", ""},
    {"urno", R"({"tapCount": 1.2e29})", "tapCount"},
    {"urno", R"({"tapCount": 12.5})", "tapCount"},
    {"urno", R"({"tapCount": 12.0, "feverTimeNum": 3})", ""},
    {"urno", R"({"lastAppData": 1767225600.5})", "lastAppData"},
    // flags and stages: the values the game sets
    {"urno", R"({"initFlg": 2})", "initFlg"},
    {"urno", R"({"tutoFlg": 5, "bossModeFlg": 1, "soundNg": 0})", ""},
    {"urno", R"({"tutoFlg": 6})", "tutoFlg"},
    {"urno", R"({"soundNg": -1})", "soundNg"},
    {"urno", R"({"oldSharedObjectDataConvertedFlg": "1"})", "oldSharedObjectDataConvertedFlg"},
    {"urno", R"({"used_mfo_version_no_logx": 106})", "used_mfo_version_no_logx"},
    // lists: their length, and each entry's type and range
    {"urno", R"({"floorOpenFlgArray": [1,1,1,1,1,1,1,1,1,1,1,1,1]})", "floorOpenFlgArray"},
    {"urno", R"({"floorOpenFlgArray": [1,1,1,1,1,1,1,1,1,1,1,1,1,2]})", "floorOpenFlgArray"},
    {"urno", R"({"souchiNumArray": [0,0,0,0,0,0,0,0,0,0,0,0,0,-1]})", "souchiNumArray"},
    {"urno", R"({"souchiNumArray": [0,0,0,0,0,0,0,0,0,0,0,0,0,"9"]})", "souchiNumArray"},
    {"urno", R"({"souchiNumArray": [0,0,0,0,0,0,0,0,0,0,0,0,0,2147483647]})", ""},
    {"urno", R"({"mainItemBuyFlgArray": {"0": 1}})", "mainItemBuyFlgArray"},
    {"urno", R"({"mainItemCheckFlgArray": [2,2,1,0], "mainItemBuyFlgArray": [1,0,0,null]})", "mainItemBuyFlgArray"},
    {"urno", R"({"floorItemBuyFlgArray": [[1,1,1]]})", "floorItemBuyFlgArray"},
    {"urno",
     R"({"floorItemCheckFlgArray": [[0,0,0],[0,0,0],[0,0,0],[0,0,0],[0,0,0],[0,0,0],[0,0,0],
         [0,0,0],[0,0,0],[0,0,0],[0,0,0],[0,0,0],[0,0,0],[0,0]]})",
     "floorItemCheckFlgArray"},
    {"urno",
     R"({"floorItemCheckFlgArray": [[0,0,0],[0,0,0],[0,0,0],[0,0,0],[0,0,0],[0,0,0],[0,0,0],
         [0,0,0],[0,0,0],[0,0,0],[0,0,0],[0,0,0],[2,1,0],[0,0,2]]})",
     ""},
    // the first fault is the one named; keys the game does not know are kept
    {"urno", R"({"mine": "anything", "money": 5, "tapCount": "x", "tutoFlg": "y"})", "tapCount"},
    // another store knows only the store's own keys
    {"ng_ad_string", R"({"money": "lots", "savelastIterator": 3})", ""},
    {"ng_ad_string", R"({"savelastIterator": "abc"})", "savelastIterator"},
};

TEST(SaveKeyTableTest, ChecksEveryKnownKeyAgainstWhatTheGameWrites) {
    for (const auto& c : kCases) {
        auto why = SaveKeyTable::check(c.store, Value::fromJson(c.json));
        if (*c.refused == 0) {
            EXPECT_FALSE(why) << c.json << ": " << *why;
        } else {
            ASSERT_TRUE(why) << c.json;
            EXPECT_EQ(why->rfind(std::string("\"") + c.refused + "\" must be", 0), 0u) << c.json << ": " << *why;
        }
    }
}

// Values JSON cannot carry still come through the store's own trees.
TEST(SaveKeyTableTest, RefusesWhatNoNumberTextCanSay) {
    for (double d : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        Value tree = Value::object({{"money", d}});
        EXPECT_TRUE(SaveKeyTable::check("urno", tree)) << d;
    }
    Value holey = Value::array({0, 0, 0});
    holey.setLength(4);
    EXPECT_TRUE(SaveKeyTable::check("urno", Value::object({{"mainItemBuyFlgArray", holey}})));
    EXPECT_TRUE(SaveKeyTable::check("urno", Value::array()));
}

TEST(SaveKeyTableTest, TakesALateGameTree) {
    for (int seed = 0; seed < 6; ++seed) {
        auto why = SaveKeyTable::check("urno", urno_test::gameTree(seed));
        EXPECT_FALSE(why) << seed << ": " << *why;
    }
}

}  // namespace
