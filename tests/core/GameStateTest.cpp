/*
 * Checks the game's state object: balance and totals, gold per second, the frame tick with its
 * autosave, offline pay, the fever clock, and saving and loading. The tests build their own
 * GameState and, where saving matters, a Value object as the save map, so they share nothing but
 * constants. Data goes from the fields through the write methods into the map, and loadOrInit on a
 * second GameState brings it back. Rates are derived, so they are worked out again after counts or
 * flags change. Times are passed in or set in nowTime by hand, in milliseconds except for the
 * absence rule, which compares whole seconds.
 */
#include "core/GameState.h"

#include "core/SaveKeys.h"
#include "runtime/value/Value.h"
#include "store/SaveKeyTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using urno::GameState;
namespace key = urno::SaveKey;
using rt::Value;

constexpr double kMax = std::numeric_limits<double>::max();
// A double holds whole milliseconds of this size exactly, so sums such as kLaunch + 42 can be
// compared with EXPECT_EQ.
constexpr double kLaunch = 1767225600000.0;  // 2026-01-01, ms

// ---------------------------------------------------------------- addMoney

// balance before, amount, balance after, totalMakeMoney after, moneyMax after
// (both totals start at 1000 so that "unchanged" is visible)
struct MoneyCase {
    double before;
    double amount;
    double after;
    double total;
    double max;
};
// Doubles near kMax are about 2e292 apart, so kMax - 1e292 is one step below the limit and adding
// 1e293 would pass it. A clamped add changes the balance alone; kMax + 1 passes as a normal add,
// so the total grows to 1001 and moneyMax jumps to kMax.
const MoneyCase kMoneyCases[] = {
    {30, -100, 0, 1000, 1000},  // never below 0, totals kept
    {30, -30, 0, 1000, 1000},
    {500, -0.5, 499.5, 1000, 1000},
    {0, 100, 100, 1100, 1000},                // moneyMax not passed
    {950, 100, 1050, 1100, 1050},             // moneyMax follows the balance
    {kMax - 1e292, 1e293, kMax, 1000, 1000},  // within reach of the limit: clamp, totals kept
    {kMax, 1, kMax, 1001, kMax},              // 1 is below the double's step there: a plain add
    {kMax, std::numeric_limits<double>::infinity(), kMax, 1000, 1000},
    {10, -std::numeric_limits<double>::infinity(), 0, 1000, 1000},
    {10, std::numeric_limits<double>::quiet_NaN(), 10, 1000, 1000},  // ignored
};

TEST(GameStateTest, AddMoneyTable) {
    for (const auto& c : kMoneyCases) {
        // A fresh state for each row, or the totals of one row would leak into the next.
        GameState s;
        s.money = c.before;
        s.totalMakeMoney = 1000;
        s.moneyMax = 1000;
        s.addMoney(c.amount);
        EXPECT_EQ(s.money, c.after) << c.before << " + " << c.amount;
        EXPECT_EQ(s.totalMakeMoney, c.total) << c.before << " + " << c.amount;
        EXPECT_EQ(s.moneyMax, c.max) << c.before << " + " << c.amount;
    }
}

TEST(GameStateTest, BalanceNeverBecomesInfinite) {
    GameState s;
    // Three adds bring the balance to about kMax, and the later ones would overflow. The total
    // stays finite because a clamped add leaves it alone.
    for (int i = 0; i < 10; ++i) s.addMoney(kMax / 3);
    EXPECT_EQ(s.money, kMax);
    EXPECT_TRUE(std::isfinite(s.totalMakeMoney));
    // A price equal to the balance can be paid.
    EXPECT_TRUE(s.checkBuy(kMax));
    EXPECT_TRUE(s.checkBuy(40000000000000000000.0));
}

// ------------------------------------------------------------ gold per second

TEST(GameStateTest, FloorMps) {
    GameState s;
    // 25 devices at a base rate of 10, times 2 and 20 for the two bought items, give 10000. Bought
    // items multiply each other; they don't add up.
    s.souchiNumArray[3] = 25;
    s.floorItemBuyFlgArray[3] = {1, 1, 0};
    s.culcFloorMps(3);
    EXPECT_EQ(s.floorMpsArray[3], 10000);

    s.souchiNumArray[0] = 1;
    s.floorItemBuyFlgArray[0] = {1, 1, 1};
    s.culcFloorMps(0);
    // 1 x 0.1 x 8000. As 0.1 has no exact double, the comparison allows a few steps of rounding.
    EXPECT_DOUBLE_EQ(s.floorMpsArray[0], 800);

    // Sums the per-floor rates as they stand, so culcFloorMps must have run for the changed floors
    // first: 10000 + 800.
    s.culcMps();
    EXPECT_DOUBLE_EQ(s.mps, 10800);

    s.culcFloorMps(14);  // nothing, and nothing outside the arrays
    s.culcFloorMps(-1);
    EXPECT_DOUBLE_EQ(s.mps, 10800);
}

TEST(GameStateTest, MpsSumsInFloorOrder) {
    GameState s;
    for (int f = 0; f < GameState::FLOOR_NUM_MAX; ++f) s.souchiNumArray[f] = f + 1;
    // Does both steps at once, the rate of each floor and then the sum.
    s.culcAllMps();
    double sum = 0;
    // Adding doubles in another order can change the last digit, and the check below is exact, so
    // the sum must run from floor 0 upwards.
    for (int f = 0; f < GameState::FLOOR_NUM_MAX; ++f) sum += GameState::SOUCHI_MPS_ARRAY[f] * (f + 1);
    EXPECT_EQ(s.mps, sum);
}

// ------------------------------------------------------------------- the tick

TEST(GameStateTest, TickPaysOnlyOnceStarted) {
    GameState s;
    s.mps = 24;
    // The result of tick tells the caller whether a save is due, not whether gold was paid.
    EXPECT_FALSE(s.tick(kLaunch));
    EXPECT_EQ(s.money, 0);
    EXPECT_EQ(s.nowTime, 0);  // not even sampled
    s.gameStartFlg = 1;
    // Pay goes by the call and not by the clock: nowTime was still 0, yet one call adds 24 / 24 =
    // 1.
    s.tick(kLaunch + 42);
    EXPECT_EQ(s.money, 1);  // mps 24: one frame adds exactly 1 G
    EXPECT_EQ(s.nowTime, kLaunch + 42);
}

TEST(GameStateTest, AutosaveOnEvery25thFrameOnceOfflineStepIsDone) {
    GameState s;
    s.gameStartFlg = 1;
    s.culcFlg = 2;  // offline step not yet done: no counting
    // A hundred frames would hold four autosaves if they were counted. While culcFlg is 2 the
    // counter stays at 0, so a save can't overwrite lastTime before offline pay has used it.
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(s.tick(kLaunch + i));
    EXPECT_EQ(s.moneySaveCnt, 0);

    s.culcFlg = 3;
    for (int round = 0; round < 3; ++round) {
        // The same time is passed on each call, which shows that frames are counted and not
        // milliseconds.
        for (int i = 1; i <= 24; ++i) EXPECT_FALSE(s.tick(kLaunch)) << round << ":" << i;
        EXPECT_TRUE(s.tick(kLaunch)) << round;  // the 25th frame
        // The counter goes back to 0 within the call that asks for the save, so the next round
        // again needs the full 25 frames.
        EXPECT_EQ(s.moneySaveCnt, 0);
    }
    s.moneySaveCnt = 17;
    // Coming back drops the 17 frames counted so far and sets culcFlg to 1, which stops the
    // counting until it reaches 3 again.
    s.onResume();
    EXPECT_EQ(s.moneySaveCnt, 0);
    EXPECT_EQ(s.culcFlg, 1);
}

// --------------------------------------------------------- offline earnings

// mps, ms away (now - lastTime), gold paid
struct OfflineCase {
    double mps;
    double away;
    double paid;
};
// Pay is mps x seconds away x 0.5, with the time held between 0 and 1800 s. So 10 x 1800 x 0.5 =
// 9000, one second less gives 8995, and 1 x 1.5 x 0.5 = 0.75.
const OfflineCase kOfflineCases[] = {
    {10, 2 * 3600000.0, 9000},  // 2 hours: capped at 30 minutes, half rate
    {3, 10 * 60000.0, 900},
    {10, 1800000, 9000},
    {10, 1799000, 8995},
    {10, -3600000, 0},  // clock set back an hour
    {10, 0, 0},
    {0, 1800000, 0},
    {1, 1500, 0.75},  // fractions of a second count
};

TEST(GameStateTest, OfflineEarningsTable) {
    for (const auto& c : kOfflineCases) {
        // The current time comes before the last one. Swapped, a real absence would look like a
        // clock set back and pay nothing.
        EXPECT_EQ(GameState::timeMoney(c.mps, kLaunch + c.away, kLaunch), c.paid) << c.mps << " " << c.away;
    }
}

TEST(GameStateTest, ClockSetBackPaysNothingAndMovesLastTimeBack) {
    GameState s;
    s.mps = 10;
    s.money = 50;
    s.lastTime = kLaunch;
    s.nowTime = kLaunch - 3600000;
    Value data = Value::object();
    s.payTimeMoney();
    // Saving takes nowTime as the new lastTime even when it is earlier. If the later time stayed,
    // absences would pay nothing until the clock had caught up with it.
    s.writeSaveData(data);
    EXPECT_EQ(s.money, 50);
    EXPECT_EQ(s.lastTime, kLaunch - 3600000);
    EXPECT_EQ(data.get(key::lastTime).asNumber(), kLaunch - 3600000);
}

TEST(GameStateTest, ReturnAfterTwoHoursPays9000) {
    GameState s;
    s.mps = 10;
    s.lastTime = kLaunch;
    s.nowTime = kLaunch + 7200000;
    s.payTimeMoney();
    EXPECT_EQ(s.money, 9000);
    // Offline pay counts as earned gold, so it raises the total as well as the balance.
    EXPECT_EQ(s.totalMakeMoney, 9000);
}

// ------------------------------------------------------------- fever clock

TEST(GameStateTest, FeverClock) {
    GameState s;
    s.lastFeverTime = kLaunch;
    // The wait is 2400000 ms, which is 40 minutes, and it is over at exactly that value; one
    // millisecond less, tested at the end, is too early.
    s.nowTime = kLaunch + 2400000;
    s.tutoFlg = 2;
    EXPECT_FALSE(s.checkFeverTime());  // the tutorial is not far enough
    s.tutoFlg = 3;
    EXPECT_TRUE(s.checkFeverTime());
    EXPECT_TRUE(s.feverInfoDue());
    // The flag marks the notice as given. It silences feverInfoDue while the fever itself stays
    // available.
    s.feverInfoFlg = 1;
    EXPECT_FALSE(s.feverInfoDue());
    s.nowTime = kLaunch + 2399999;
    EXPECT_FALSE(s.checkFeverTime());
}

TEST(GameStateTest, FeverStartAndResultWrites) {
    GameState s;
    Value data = Value::object();
    s.nowTime = kLaunch + 5;
    s.feverInfoFlg = 1;
    s.addFeverTimeNum(data);
    // Takes the time from nowTime and puts it in both the state and the map, so nowTime has to be
    // current before the call.
    s.writeLastFeverTime(data);
    s.feverInfoFlg = 0;
    s.writeFeverInfoFlg(data);
    EXPECT_EQ(data.get(key::feverTimeNum), Value(int32_t{1}));
    EXPECT_EQ(data.get(key::lastFeverTime), Value(kLaunch + 5));
    EXPECT_EQ(data.get(key::feverInfoFlg), Value(int32_t{0}));
    EXPECT_EQ(s.lastFeverTime, kLaunch + 5);

    s.addfeverTotalMoney(data, 500);
    // The total grows to 500 + 200 = 700, but the maximum is the best single result and stays at
    // 500.
    s.addfeverTotalMoney(data, 200);
    EXPECT_EQ(s.feverTotalMoney, 700);
    EXPECT_EQ(s.feverMoneyMax, 500);
    EXPECT_EQ(data.get(key::feverTotalMoney), Value(700.0));
    EXPECT_EQ(data.get(key::feverMoneyMax), Value(500.0));
}

// ------------------------------------------------------- 15-minute rule

// stored lastAppData, now in seconds, restart?
struct AbsenceCase {
    int32_t last;
    int32_t now;
    bool restart;
};
// The limit is 15 x 60 = 900 seconds and includes 900 itself. A stored 0 means no suspend time,
// not 1970, or the fourth row would restart. In the last row the difference is 4294967295, which
// would wrap to -1 in 32 bits and wrongly give false.
const AbsenceCase kAbsenceCases[] = {
    {1767225600, 1767225600 + 899, false},
    {1767225600, 1767225600 + 900, true},
    {1767225600, 1767225600 - 5000, false},  // clock set back
    {0, 1767225600, false},                  // never suspended
    {2147483647, -2147483647 - 1, false},    // no overflow
    {-2147483647 - 1, 2147483647, true},
};

TEST(GameStateTest, LongAbsence) {
    for (const auto& c : kAbsenceCases) {
        EXPECT_EQ(GameState::isLongAbsence(c.last, c.now), c.restart) << c.last << " " << c.now;
    }
    Value data = Value::object();
    double suspendMs = kLaunch + 999;  // cut, not rounded
    // 1767225600999 ms become 1767225600 s. Rounded up to 1767225601, the return at kLaunch +
    // 900000 below would measure just 899 s and miss the limit.
    EXPECT_EQ(GameState::wholeSeconds(suspendMs), 1767225600);
    data.set(key::lastAppData, GameState::wholeSeconds(suspendMs));
    EXPECT_FALSE(GameState::isLongAbsence(data, kLaunch + 899999));
    EXPECT_TRUE(GameState::isLongAbsence(data, kLaunch + 900000));
    // A missing key counts as never suspended, however late the clock is.
    EXPECT_FALSE(GameState::isLongAbsence(Value::object(), kLaunch + 1e9));  // no key
}

// ------------------------------------------------------ first run and load

TEST(GameStateTest, FirstLaunchInitialisesAndWrites) {
    GameState s;
    Value data = Value::object();
    // True means a first run: the state was set up and the starting values were written to the
    // map.
    EXPECT_TRUE(s.loadOrInit(data, kLaunch));
    // 2400000 - 2370000 leaves 30000 ms of the fever wait, as if the last fever had ended 39.5
    // minutes before launch.
    EXPECT_EQ(s.lastFeverTime, kLaunch - 2370000);
    EXPECT_EQ(data.get(key::initFlg), Value(int32_t{1}));
    EXPECT_EQ(data.get(key::money), Value(0.0));
    EXPECT_EQ(data.get(key::tapCount), Value(int32_t{0}));
    EXPECT_EQ(data.get(key::lastFeverTime), Value(kLaunch - 2370000));
    EXPECT_EQ(data.get(key::feverInfoFlg), Value(int32_t{0}));
    EXPECT_EQ(data.get(key::bossModeFlg), Value(int32_t{0}));
    Value zeros14 = Value::array();
    for (int i = 0; i < 14; ++i) zeros14.push(int32_t{0});
    Value zeros4 = Value::array({int32_t{0}, int32_t{0}, int32_t{0}, int32_t{0}});
    Value items = Value::array();
    // Each floor has its own list of three flags, one per item, so this array is nested where the
    // others are flat.
    for (int i = 0; i < 14; ++i) items.push(Value::array({int32_t{0}, int32_t{0}, int32_t{0}}));
    EXPECT_EQ(data.get(key::floorOpenFlgArray), zeros14);
    EXPECT_EQ(data.get(key::souchiNumArray), zeros14);
    EXPECT_EQ(data.get(key::mainItemBuyFlgArray), zeros4);
    EXPECT_EQ(data.get(key::mainItemCheckFlgArray), zeros4);
    EXPECT_EQ(data.get(key::floorItemBuyFlgArray), items);
    EXPECT_EQ(data.get(key::floorItemCheckFlgArray), items);
    // Nothing else is written at first run.
    EXPECT_EQ(data.keys().size(), 12u);
    // These two come with later writers, writeGameStart and writeSaveData, so a first run leaves
    // them out.
    EXPECT_FALSE(data.has(key::gameStartFlg));
    EXPECT_FALSE(data.has(key::lastTime));

    // The first fever waits for the tutorial, then comes 30 s after launch.
    s.nowTime = kLaunch + 30000;
    EXPECT_FALSE(s.checkFeverTime());
    s.tutoFlg = 3;
    EXPECT_TRUE(s.checkFeverTime());
    s.nowTime = kLaunch + 29999;
    EXPECT_FALSE(s.checkFeverTime());

    // A second launch on the same map loads instead.
    GameState again;
    EXPECT_FALSE(again.loadOrInit(data, kLaunch + 1000));
    // The stored fever time is kept. Working it out again from the new clock would push the fever
    // back at each launch.
    EXPECT_EQ(again.lastFeverTime, kLaunch - 2370000);
}

TEST(GameStateTest, SaveAndLoadRoundTrip) {
    GameState s;
    Value data = Value::object();
    s.loadOrInit(data, kLaunch);
    s.money = 123456.75;
    s.tapCount = 321;
    s.totalMakeMoney = 200000;
    s.moneyMax = 150000;
    s.tapMakeMoney = 999;
    // Set by hand because writeSaveData stamps lastTime from it.
    s.nowTime = kLaunch + 777;
    s.souchiNumArray[4] = 12;
    s.floorOpenFlgArray[4] = 1;
    s.floorItemBuyFlgArray[4] = {1, 0, 1};
    // Check flags run from 0 to 2 while buy flags are 0 or 1, so the values here use the full
    // range of both.
    s.floorItemCheckFlgArray[4] = {2, 1, 2};
    s.mainItemBuyFlgArray = {1, 1, 0, 0};
    s.mainItemCheckFlgArray = {2, 2, 1, 0};
    s.tutoFlg = 5;
    s.bossModeFlg = 1;
    s.writeSaveData(data);
    s.writeFloorOpenFlg(data);
    s.writeFloorLv(data);
    s.writeFloorItemBuyFlg(data);
    s.writeFloorItemCheckFlg(data);
    s.writeMainItemBuyFlg(data);
    s.writeMainItemCheckFlg(data);
    s.writeTutoFlg(data);
    s.writeBossModeFlg(data);
    // The test leaves gameStartFlg alone, yet the loaded state has 1, so this call itself marks
    // the game as started.
    s.writeGameStart(data);
    EXPECT_EQ(s.lastTime, kLaunch + 777);

    GameState t;
    EXPECT_FALSE(t.loadOrInit(data, kLaunch + 5000));
    EXPECT_EQ(t.money, 123456.75);
    EXPECT_EQ(t.tapCount, 321);
    EXPECT_EQ(t.totalMakeMoney, 200000);
    EXPECT_EQ(t.moneyMax, 150000);
    EXPECT_EQ(t.tapMakeMoney, 999);
    // The saved time must survive the load and not become the launch time, since offline pay is
    // measured from it.
    EXPECT_EQ(t.lastTime, kLaunch + 777);
    EXPECT_EQ(t.gameStartFlg, 1);
    EXPECT_EQ(t.tutoFlg, 5);
    EXPECT_EQ(t.bossModeFlg, 1);
    EXPECT_EQ(t.souchiNumArray, s.souchiNumArray);
    EXPECT_EQ(t.floorOpenFlgArray, s.floorOpenFlgArray);
    EXPECT_EQ(t.floorItemBuyFlgArray, s.floorItemBuyFlgArray);
    EXPECT_EQ(t.floorItemCheckFlgArray, s.floorItemCheckFlgArray);
    EXPECT_EQ(t.mainItemBuyFlgArray, s.mainItemBuyFlgArray);
    EXPECT_EQ(t.mainItemCheckFlgArray, s.mainItemCheckFlgArray);
    t.culcAllMps();
    // 40 x 12 devices x 2 x 200 = 192000. The middle item was not bought, so its factor of 20 is
    // missing.
    EXPECT_EQ(t.mps, 40.0 * 12 * 2 * 200);
}

// The store's key table is what urno-save import holds a save to: every key
// the game writes has its rule there, and a state at the ends of what play can
// reach, written by every writer, fits it and loads back whole.
TEST(GameStateTest, EverySavedKeyHasItsRuleAndFitsIt) {
    // A key added to the game has to be added here and to the table together, or one of the two
    // checks below fails.
    const std::string_view keys[] = {
        key::initFlg,
        key::money,
        key::tapCount,
        key::totalMakeMoney,
        key::moneyMax,
        key::tapMakeMoney,
        key::lastTime,
        key::lastFeverTime,
        key::feverInfoFlg,
        key::feverTimeNum,
        key::feverTotalMoney,
        key::feverMoneyMax,
        key::gameStartFlg,
        key::tutoFlg,
        key::bossModeFlg,
        key::floorOpenFlgArray,
        key::souchiNumArray,
        key::floorItemBuyFlgArray,
        key::mainItemBuyFlgArray,
        key::floorItemCheckFlgArray,
        key::mainItemCheckFlgArray,
        key::feverUrnoMoneyKiroku,
        key::feverTutoFlg,
        key::soundNg,
        key::lastAppData,
        key::reviewFlg,
        key::pushFirst,
        key::pushYes,
        key::pushComp,
        key::install,
        key::interTimeNum,
    };
    for (auto k : keys) EXPECT_NE(SaveKeyTable::find("urno", k), nullptr) << k;
    EXPECT_EQ(SaveKeyTable::gameKeys().size(), std::size(keys)) << "a rule for a key the game does not write";

    GameState s;
    Value data = Value::object();
    // With a clock of 0 the stored fever time is -2370000, so the rule for that key has to accept
    // negative times.
    s.loadOrInit(data, 0);  // a clock at 1970: the first fever lies before it
    EXPECT_LT(data.get(key::lastFeverTime).asNumber(), 0);
    s.addMoney(kMax);
    s.addMoney(kMax);
    s.tapCount = std::numeric_limits<int32_t>::max();
    // From 2147483647 the count goes to -2147483648, so the rule for tapCount must allow the
    // negative half of the int range.
    s.addTapCount();  // wraps, as the game's int does
    s.souchiNumArray.fill(std::numeric_limits<int32_t>::max());
    s.floorOpenFlgArray.fill(1);
    for (auto& row : s.floorItemBuyFlgArray) row.fill(1);
    for (auto& row : s.floorItemCheckFlgArray) row.fill(2);
    s.mainItemBuyFlgArray.fill(1);
    s.mainItemCheckFlgArray.fill(2);
    s.tutoFlg = 5;
    s.bossModeFlg = 1;
    s.nowTime = kLaunch;
    s.writeSaveData(data);
    s.writeFloorOpenFlg(data);
    s.writeFloorLv(data);
    s.writeFloorItemBuyFlg(data);
    s.writeFloorItemCheckFlg(data);
    s.writeMainItemBuyFlg(data);
    s.writeMainItemCheckFlg(data);
    s.writeTutoFlg(data);
    s.writeBossModeFlg(data);
    s.writeGameStart(data);
    s.addFeverTimeNum(data);
    s.addfeverTotalMoney(data, kMax);
    s.writeLastFeverTime(data);
    s.feverInfoFlg = 1;
    s.writeFeverInfoFlg(data);
    // Goes the other way round: the keys come from what the writers really stored, which catches
    // one that the list above forgot.
    for (const auto& [k, v] : data.objectData()->members()) EXPECT_NE(SaveKeyTable::find("urno", k), nullptr) << k;
    auto why = SaveKeyTable::check("urno", data);
    // An empty result means the save fits. The reason is read just when the check fails, and then
    // it is there.
    EXPECT_FALSE(why) << *why;

    GameState t;
    t.load(data);
    EXPECT_EQ(t.souchiNumArray, s.souchiNumArray);
    EXPECT_EQ(t.floorItemBuyFlgArray, s.floorItemBuyFlgArray);
    EXPECT_EQ(t.floorItemCheckFlgArray, s.floorItemCheckFlgArray);
    EXPECT_EQ(t.mainItemCheckFlgArray, s.mainItemCheckFlgArray);
}

// stored value, loaded value (for the Number field money and the int field tapCount)
struct ScalarCase {
    Value stored;
    double money;
    int32_t tapCount;
};

TEST(GameStateTest, ScalarLoadRules) {
    // The same value is read by two rules. Money keeps its fraction, and infinity becomes kMax.
    // The int field cuts the fraction and wraps at 32 bits: 4294967297 is 2^32 + 1 and gives 1,
    // while 2147483648 turns into the lowest int, which is below 1 and loads as 0.
    const ScalarCase cases[] = {
        {Value(0.5), 0, 0},  // below 1 loads as 0
        {Value(1.0), 1, 1},
        {Value(1.9), 1.9, 1},
        {Value(int32_t{7}), 7, 7},
        {Value(-5.0), 0, 0},
        {Value("12345"), 0, 0},  // wrong type
        {Value(true), 0, 0},
        {Value::null(), 0, 0},
        {Value::array({1.0}), 0, 0},
        {Value(std::numeric_limits<double>::quiet_NaN()), 0, 0},
        {Value(std::numeric_limits<double>::infinity()), kMax, 0},
        {Value(4294967297.0), 4294967297.0, 1},  // the int field wraps as the game's int
        {Value(2147483648.0), 2147483648.0, 0},  // wraps negative: below 1
    };
    for (const auto& c : cases) {
        // With initFlg at 1 the map counts as an existing save; without it the stored values would
        // be replaced by a first run.
        Value data = Value::object({{"initFlg", int32_t{1}}});
        data.set(key::money, c.stored);
        data.set(key::tapCount, c.stored);
        GameState s;
        EXPECT_FALSE(s.loadOrInit(data, kLaunch));
        EXPECT_EQ(s.money, c.money) << c.stored.toJson();
        EXPECT_EQ(s.tapCount, c.tapCount) << c.stored.toJson();
    }
}

TEST(GameStateTest, InitFlgDecides) {
    // initFlg absent, 0, 0.5 or not a number: first run, which writes initFlg.
    const Value flags[] = {Value(), Value(int32_t{0}), Value(0.5), Value("1"), Value::null()};
    for (const auto& f : flags) {
        Value data = Value::object({{"money", 500.0}});
        // The undefined value stands for a missing key, so it is left out instead of being stored.
        if (!f.isUndefined()) data.set(key::initFlg, f);
        GameState s;
        EXPECT_TRUE(s.loadOrInit(data, kLaunch)) << f.toJson();
        EXPECT_EQ(s.money, 0);
        // A first run also replaces the 500 already in the map, so old values can't come back at
        // the next launch.
        EXPECT_EQ(data.get(key::money), Value(0.0));
    }
    // A number of 1 or more counts as set, so 2.0 loads the save and keeps the money.
    Value data = Value::object({{"initFlg", 2.0}, {"money", 500.0}});
    GameState s;
    EXPECT_FALSE(s.loadOrInit(data, kLaunch));
    EXPECT_EQ(s.money, 500);
}

// ------------------------------------------------------ damaged stored arrays

Value ints(std::initializer_list<int32_t> xs) {
    Value v = Value::array();
    for (int32_t x : xs) v.push(x);
    return v;
}

// A damaged value stored under one array key; what the state must hold.
struct DamageCase {
    const char* what;
    std::string_view key;
    Value stored;
    GameState::FloorInts souchi;      // souchiNumArray after load
    GameState::FloorInts open;        // floorOpenFlgArray after load
    GameState::MainItemInts mainBuy;  // mainItemBuyFlgArray after load
};

TEST(GameStateTest, DamagedFlatArraysAreMended) {
    Value holes = Value::array();
    // Writing to index 5 of an empty array makes it six long, and the untouched places must load
    // as 0.
    holes.set(size_t{5}, int32_t{3});  // 0..4 are holes
    // Entries are mended one by one and keep their index: 3.9 is cut to 3, -7 and anything but a
    // number give 0, and 1e10 wraps to 10000000000 - 2 x 4294967296 = 1410065408.
    Value mixed = Value::array({int32_t{1}, "2", 3.9, Value::null(), true, Value::array({int32_t{4}}), -7.0,
                                std::numeric_limits<double>::quiet_NaN(), 1e10, Value::object()});
    const GameState::FloorInts z14{};
    const GameState::MainItemInts z4{};
    // Each row damages one key and also names the expected content of the other arrays, so a fault
    // that spreads would show. A flag outside 0 and 1 becomes 0 by itself: 1, 2, -1, 1 loads as 1,
    // 0, 0, 1.
    const DamageCase cases[] = {
        {"too short", key::souchiNumArray, ints({5, 6}), {5, 6}, z14, z4},
        {"too long",
         key::souchiNumArray,
         ints({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         z14,
         z4},
        {"empty", key::souchiNumArray, Value::array(), z14, z14, z4},
        {"holes", key::souchiNumArray, holes, {0, 0, 0, 0, 0, 3}, z14, z4},
        {"mixed kinds", key::souchiNumArray, mixed, {1, 0, 3, 0, 0, 0, 0, 0, 1410065408, 0}, z14, z4},
        {"a number", key::souchiNumArray, Value(int32_t{12}), z14, z14, z4},
        {"a text", key::souchiNumArray, Value("[1,2,3]"), z14, z14, z4},
        {"an object", key::souchiNumArray, Value::object({{"0", int32_t{4}}}), z14, z14, z4},
        {"null", key::souchiNumArray, Value::null(), z14, z14, z4},
        {"flags out of range", key::floorOpenFlgArray, ints({1, 2, -1, 1}), z14, {1, 0, 0, 1}, z4},
        {"main flags", key::mainItemBuyFlgArray, ints({1, 1, 5}), z14, z14, {1, 1, 0, 0}},
        {"main a list of lists", key::mainItemBuyFlgArray, Value::array({ints({1}), ints({1}), ints({1}), ints({1})}),
         z14, z14, z4},
    };
    for (const auto& c : cases) {
        GameState s;
        Value data = Value::object();
        // A first run fills the map with sound values, so the one key replaced next is the sole
        // damage.
        s.loadOrInit(data, kLaunch);
        data.set(c.key, c.stored);
        GameState t;
        ASSERT_FALSE(t.loadOrInit(data, kLaunch));
        EXPECT_EQ(t.souchiNumArray, c.souchi) << c.what;
        EXPECT_EQ(t.floorOpenFlgArray, c.open) << c.what;
        EXPECT_EQ(t.mainItemBuyFlgArray, c.mainBuy) << c.what;
        // Rates are worked out from the mended counts, where a negative or endless count would
        // show up as a bad sum.
        t.culcAllMps();
        EXPECT_GE(t.mps, 0) << c.what;
        EXPECT_TRUE(std::isfinite(t.mps)) << c.what;
    }
}

TEST(GameStateTest, DamagedFloorItemListsAreMended) {
    // A row is used only if it is a list of exactly three; otherwise the whole row becomes zeros,
    // since it is unclear which item a flag belongs to. Inside a proper row the entries are mended
    // singly.
    Value stored = Value::array({
        ints({1, 1, 1}),                 // 0: kept
        ints({1, 1}),                    // 1: not a list of 3: three zeros
        ints({1, 1, 1, 1}),              // 2: likewise
        Value(int32_t{1}),               // 3: a number where a list belongs
        Value("1,1,1"),                  // 4: a text
        Value::array({"1", 1.0, true}),  // 5: a list of 3 with strays: only the number counts
        Value::null(),                   // 6
        ints({0, 2, 1}),                 // 7: a buy flag of 2 is no flag
    });
    // 8..13 missing altogether
    Value data = Value::object({{"initFlg", int32_t{1}}});
    data.set(key::floorItemBuyFlgArray, stored);
    // Here 2 is a valid flag and 3 is not, so the second row loads as 0, 2, 2. The object and the
    // missing rows load as zeros.
    data.set(key::floorItemCheckFlgArray, Value::array({ints({2, 1, 0}), ints({3, 2, 2}), Value::object()}));
    // One device per floor makes each floor's rate its base rate times the multipliers of its
    // bought items.
    data.set(key::souchiNumArray, ints({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    GameState s;
    ASSERT_FALSE(s.loadOrInit(data, kLaunch));
    GameState::FloorItemInts buy{};
    buy[0] = {1, 1, 1};
    buy[5] = {0, 1, 0};
    buy[7] = {0, 0, 1};
    EXPECT_EQ(s.floorItemBuyFlgArray, buy);
    GameState::FloorItemInts check{};
    check[0] = {2, 1, 0};
    check[1] = {0, 2, 2};
    EXPECT_EQ(s.floorItemCheckFlgArray, check);
    s.culcAllMps();
    EXPECT_DOUBLE_EQ(s.floorMpsArray[0], 800);
    EXPECT_DOUBLE_EQ(s.floorMpsArray[5], 100 * 20);
    // Floor 1 had a row of two flags, which was dropped whole, so the bare rate of 0.5 remains.
    // Had the two flags counted, it would be 0.5 x 2 x 20 = 20.
    EXPECT_DOUBLE_EQ(s.floorMpsArray[1], 0.5);
}

TEST(GameStateTest, MissingArraysLoadAsZeros) {
    Value data = Value::object({{"initFlg", int32_t{1}}, {"money", 77.0}});
    GameState s;
    s.souchiNumArray.fill(9);  // must not survive a load
    ASSERT_FALSE(s.loadOrInit(data, kLaunch));
    // The missing key replaces the 9s with zeros instead of leaving the field as it was, while
    // money, which is present, loads as usual.
    EXPECT_EQ(s.souchiNumArray, GameState::FloorInts{});
    EXPECT_EQ(s.money, 77);
}

}  // namespace
