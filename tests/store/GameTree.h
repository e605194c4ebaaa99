/*
 * Builds an object tree that is the same for the same seed: single values first, then arrays
 * filled in one pass over 14 indices. The seed shifts some counters, amounts and times, so trees
 * of different seeds have the same keys but can be told apart.
 */
#pragma once
// The game's saved tree, filled with the kind of
// values a long game reaches: about 40 keys, arrays of 14 and 14 lists of 3.
// Shared by the store tests and the storage benchmarks.
#include "runtime/value/Value.h"

namespace urno_test {

inline rt::Value gameTree(int seed = 1) {
    using rt::Value;
    Value d = Value::object();
    d.set("savelastIterator", 1 + seed);
    d.set("initFlg", 1);
    // The divisor needs a seed other than -1.
    d.set("money", 40000000000000000000.0 / (seed + 1) + 0.25);
    d.set("tapCount", 123456 + seed);
    d.set("totalMakeMoney", 22.813124999999996 * 1e15 * (seed + 1));
    // The largest finite double, so a store that loses range or digits shows up here.
    d.set("moneyMax", 1.7976931348623157e308);
    d.set("tapMakeMoney", 98765.4321 * seed);
    d.set("lastTime", 1767225600000.0 + seed * 1000.0);
    d.set("lastFeverTime", 1767225000000.0);
    d.set("feverInfoFlg", seed & 1);
    d.set("feverTimeNum", 17);
    d.set("feverTotalMoney", 5.5e12);
    d.set("feverMoneyMax", 1.25e11);
    d.set("gameStartFlg", 1);
    d.set("tutoFlg", 5);
    d.set("bossModeFlg", 0);
    Value open = Value::array(), num = Value::array(), buy = Value::array(), check = Value::array();
    for (int f = 0; f < 14; ++f) {
        open.push(f < 11 ? 1 : 0);
        // For f = 13 and seed 1 this is 482 % 300 = 182.
        num.push((f * 37 + seed) % 300);
        // For f = 2 this gives 0, 1, 1.
        buy.push(Value::array({f & 1, (f >> 1) & 1, f < 3 ? 1 : 0}));
        check.push(Value::array({2, f < 9 ? 2 : 1, 0}));
    }
    d.set("floorOpenFlgArray", open);
    d.set("souchiNumArray", num);
    d.set("floorItemBuyFlgArray", buy);
    d.set("mainItemBuyFlgArray", Value::array({1, 1, 0, 0}));
    d.set("floorItemCheckFlgArray", check);
    d.set("mainItemCheckFlgArray", Value::array({2, 2, 1, 0}));
    d.set("feverUrnoMoneyKiroku", 4321.0);
    d.set("feverTutoFlg", 1);
    d.set("soundNg", 0);
    // An int above 2^28, which AMF 3 gives back as a Number, so compare by value after a round
    // trip.
    d.set("lastAppData", 1767225600 + seed);
    d.set("reviewFlg", 1);
    d.set("pushFirst", 1);
    d.set("pushYes", 0);
    d.set("pushComp", 0);
    d.set("install", 1);
    d.set("interTimeNum", 1767225590000.0);
    d.set("used_mfo_version_no_logx", "1.0.6");
    d.set("oldSharedObjectDataConvertedFlg", 1);
    return d;
}

}  // namespace urno_test
