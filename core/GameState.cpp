#include "core/GameState.h"

#include "core/SaveKeys.h"
#include "runtime/base/Num.h"
#include "runtime/value/Value.h"
#include "store/SaveKeyTable.h"

#include <cmath>

namespace urno {

namespace {

// ---- Load rules ----

// A Number field: taken when the stored value is a number of at least 1;
// an infinity stops at the largest double, as the balance itself does.
double loadNumber(const rt::Value& data, std::string_view key) {
    rt::Value v = data.get(key);
    if (!v.isNumber()) return 0;
    double d = v.asNumber();
    if (!(d >= 1)) return 0;  // also NaN
    return std::isfinite(d) ? d : GameState::MONEY_LIMIT;
}

// An int field: the stored number cut to the game's int, taken when at least 1.
int32_t loadInt(const rt::Value& data, std::string_view key) {
    rt::Value v = data.get(key);
    if (!v.isNumber()) return 0;
    int32_t i = v.asInt();
    return i >= 1 ? i : 0;
}

// One entry of a stored int list: a number within 0..maxValue, else 0. A hole,
// a text, a list where a number belongs or a negative count all count as 0,
// so no screen and no formula ever sees a value the game cannot make.
int32_t mendEntry(const rt::Value& list, size_t i, int32_t maxValue) {
    rt::Value v = list.at(i);
    if (!v.isNumber()) return 0;
    int32_t n = v.asInt();
    return n >= 0 && n <= maxValue ? n : 0;
}

// The highest value the game writes into an entry of that list.
int32_t entryMax(std::string_view key) {
    return static_cast<int32_t>(SaveKeyTable::rule(key).max);
}

template <size_t N>
void mendList(const rt::Value& stored, std::array<int32_t, N>& out, int32_t maxValue) {
    // Not a list at all: every entry is missing. Extra entries are ignored.
    const bool list = stored.isArray();
    for (size_t i = 0; i < N; ++i) out[i] = list ? mendEntry(stored, i, maxValue) : 0;
}

void mendFloorItems(const rt::Value& stored, GameState::FloorItemInts& out, int32_t maxValue) {
    const bool list = stored.isArray();
    for (size_t f = 0; f < out.size(); ++f) {
        rt::Value row = list ? stored.at(f) : rt::Value();
        if (row.isArray() && row.length() == static_cast<size_t>(GameState::FLOOR_ITEM_MAX)) {
            mendList(row, out[f], maxValue);
        } else {
            out[f].fill(0);
        }
    }
}

// ---- Writers ----

template <size_t N>
rt::Value toList(const std::array<int32_t, N>& a) {
    rt::Value v = rt::Value::array();
    for (int32_t x : a) v.push(x);
    return v;
}

rt::Value toList(const GameState::FloorItemInts& a) {
    rt::Value v = rt::Value::array();
    for (const auto& row : a) v.push(toList(row));
    return v;
}

}  // namespace

// ---- Start-up ----

bool GameState::loadOrInit(rt::Value& data, double now) {
    rt::Value flag = data.get(SaveKey::initFlg);
    if (flag.isNumber() && flag.asInt() >= 1) {
        load(data);
        return false;
    }
    initFirstRun(data, now);
    return true;
}

void GameState::load(const rt::Value& data) {
    money = loadNumber(data, SaveKey::money);
    tapCount = loadInt(data, SaveKey::tapCount);
    feverInfoFlg = loadInt(data, SaveKey::feverInfoFlg);
    lastFeverTime = loadNumber(data, SaveKey::lastFeverTime);
    totalMakeMoney = loadNumber(data, SaveKey::totalMakeMoney);
    moneyMax = loadNumber(data, SaveKey::moneyMax);
    tapMakeMoney = loadNumber(data, SaveKey::tapMakeMoney);
    feverTimeNum = loadInt(data, SaveKey::feverTimeNum);
    feverTotalMoney = loadNumber(data, SaveKey::feverTotalMoney);
    feverMoneyMax = loadNumber(data, SaveKey::feverMoneyMax);
    lastTime = loadNumber(data, SaveKey::lastTime);
    gameStartFlg = loadInt(data, SaveKey::gameStartFlg);
    tutoFlg = loadInt(data, SaveKey::tutoFlg);
    bossModeFlg = loadInt(data, SaveKey::bossModeFlg);

    // Stored arrays are not trusted as they are: they are mended, so that a
    // hand-edited or half-migrated save can neither crash nor skew the game.
    // The ranges are those of the store's key table, which urno-save import holds saves to.
    mendList(data.get(SaveKey::floorOpenFlgArray), floorOpenFlgArray, entryMax(SaveKey::floorOpenFlgArray));
    mendList(data.get(SaveKey::souchiNumArray), souchiNumArray, entryMax(SaveKey::souchiNumArray));
    mendFloorItems(data.get(SaveKey::floorItemBuyFlgArray), floorItemBuyFlgArray,
                   entryMax(SaveKey::floorItemBuyFlgArray));
    mendList(data.get(SaveKey::mainItemBuyFlgArray), mainItemBuyFlgArray, entryMax(SaveKey::mainItemBuyFlgArray));
    mendFloorItems(data.get(SaveKey::floorItemCheckFlgArray), floorItemCheckFlgArray,
                   entryMax(SaveKey::floorItemCheckFlgArray));
    mendList(data.get(SaveKey::mainItemCheckFlgArray), mainItemCheckFlgArray, entryMax(SaveKey::mainItemCheckFlgArray));
}

void GameState::initFirstRun(rt::Value& data, double now) {
    floorOpenFlgArray.fill(0);
    souchiNumArray.fill(0);
    for (auto& row : floorItemBuyFlgArray) row.fill(0);
    for (auto& row : floorItemCheckFlgArray) row.fill(0);
    mainItemBuyFlgArray.fill(0);
    mainItemCheckFlgArray.fill(0);
    // The first fever is due 30 seconds after the first launch.
    lastFeverTime = now - FEVER_KANKAKU_TIME + FIRST_FEVER_DELAY;

    data.set(SaveKey::money, money);
    data.set(SaveKey::tapCount, tapCount);
    data.set(SaveKey::lastFeverTime, lastFeverTime);
    data.set(SaveKey::feverInfoFlg, feverInfoFlg);
    writeFloorOpenFlg(data);
    writeFloorLv(data);
    writeFloorItemBuyFlg(data);
    writeMainItemBuyFlg(data);
    writeFloorItemCheckFlg(data);
    writeMainItemCheckFlg(data);
    writeBossModeFlg(data);
    data.set(SaveKey::initFlg, int32_t{1});
}

// ---- Economy ----

void GameState::addMoney(double amount) {
    if (amount >= 0) {
        if (MONEY_LIMIT - amount < money) {
            money = MONEY_LIMIT;
        } else {
            money += amount;
            totalMakeMoney += amount;
            if (moneyMax < money) moneyMax = money;
        }
    } else if (amount < 0) {
        money += amount;
        if (money < 0) money = 0;
    }
    // NaN: neither branch; the balance stays a number.
}

void GameState::culcFloorMps(int32_t floor) {
    if (floor < 0 || floor >= FLOOR_NUM_MAX) return;
    double v = SOUCHI_MPS_ARRAY[floor] * souchiNumArray[floor];
    for (int32_t i = 0; i < FLOOR_ITEM_MAX; ++i) {
        if (floorItemBuyFlgArray[floor][i] == 1) v *= FLOOR_ITEM_MAGNI[i];
    }
    floorMpsArray[floor] = v;
}

void GameState::culcMps() {
    double sum = MAIN_MPS;
    for (double f : floorMpsArray) sum += f;
    mps = sum;
}

void GameState::culcAllMps() {
    for (int32_t f = 0; f < FLOOR_NUM_MAX; ++f) culcFloorMps(f);
    culcMps();
}

void GameState::addTapCount() {
    // The game's int wraps rather than overflowing.
    tapCount = static_cast<int32_t>(static_cast<uint32_t>(tapCount) + 1u);
}

// ---- Tick ----

bool GameState::tick(double wallNow) {
    if (gameStartFlg != 1) return false;
    nowTime = wallNow;
    addMpfMoney();
    if (culcFlg != 3) return false;
    if (moneySaveCnt < MONEY_SAVE_CNT_MAX) {
        ++moneySaveCnt;
        return false;
    }
    moneySaveCnt = 0;
    return true;
}

// ---- Offline earnings ----

double GameState::timeMoney(double mps, double nowTime, double lastTime) {
    double away = nowTime - lastTime;
    if (away > OFFLINE_MAX_MS) away = OFFLINE_MAX_MS;
    if (!(away > 0)) away = 0;  // a clock set back pays nothing (and NaN neither)
    return mps * (away / 1000) / 2;
}

// ---- Fever clock ----

bool GameState::checkFeverTime() const {
    if (tutoFlg < 3) return false;
    return lastFeverTime + FEVER_KANKAKU_TIME <= nowTime;
}

// ---- 15-minute rule ----

int32_t GameState::wholeSeconds(double wallMs) {
    return rt::toInt32(wallMs / 1000);
}

bool GameState::isLongAbsence(int32_t lastAppData, int32_t nowSec) {
    if (lastAppData == 0) return false;
    return static_cast<int64_t>(nowSec) - lastAppData >= LONG_ABSENCE_SEC;
}

bool GameState::isLongAbsence(const rt::Value& data, double wallNowMs) {
    return isLongAbsence(data.get(SaveKey::lastAppData).toInt32(), wholeSeconds(wallNowMs));
}

// ---- Writers ----

void GameState::writeSaveData(rt::Value& data) {
    data.set(SaveKey::money, money);
    data.set(SaveKey::totalMakeMoney, totalMakeMoney);
    data.set(SaveKey::moneyMax, moneyMax);
    data.set(SaveKey::tapMakeMoney, tapMakeMoney);
    data.set(SaveKey::tapCount, tapCount);
    lastTime = nowTime;
    data.set(SaveKey::lastTime, lastTime);
}

void GameState::writeFloorOpenFlg(rt::Value& data) const {
    data.set(SaveKey::floorOpenFlgArray, toList(floorOpenFlgArray));
}
void GameState::writeFloorLv(rt::Value& data) const {
    data.set(SaveKey::souchiNumArray, toList(souchiNumArray));
}
void GameState::writeFloorItemBuyFlg(rt::Value& data) const {
    data.set(SaveKey::floorItemBuyFlgArray, toList(floorItemBuyFlgArray));
}
void GameState::writeMainItemBuyFlg(rt::Value& data) const {
    data.set(SaveKey::mainItemBuyFlgArray, toList(mainItemBuyFlgArray));
}
void GameState::writeFloorItemCheckFlg(rt::Value& data) const {
    data.set(SaveKey::floorItemCheckFlgArray, toList(floorItemCheckFlgArray));
}
void GameState::writeMainItemCheckFlg(rt::Value& data) const {
    data.set(SaveKey::mainItemCheckFlgArray, toList(mainItemCheckFlgArray));
}

void GameState::writeLastFeverTime(rt::Value& data) {
    lastFeverTime = nowTime;
    data.set(SaveKey::lastFeverTime, lastFeverTime);
}

void GameState::writeFeverInfoFlg(rt::Value& data) const {
    data.set(SaveKey::feverInfoFlg, feverInfoFlg);
}

void GameState::addFeverTimeNum(rt::Value& data) {
    feverTimeNum = static_cast<int32_t>(static_cast<uint32_t>(feverTimeNum) + 1u);
    data.set(SaveKey::feverTimeNum, feverTimeNum);
}

void GameState::addfeverTotalMoney(rt::Value& data, double amount) {
    feverTotalMoney += amount;
    if (feverMoneyMax < amount) feverMoneyMax = amount;
    data.set(SaveKey::feverTotalMoney, feverTotalMoney);
    data.set(SaveKey::feverMoneyMax, feverMoneyMax);
}

void GameState::writeGameStart(rt::Value& data) {
    gameStartFlg = 1;
    data.set(SaveKey::gameStartFlg, gameStartFlg);
}

void GameState::writeTutoFlg(rt::Value& data) const {
    data.set(SaveKey::tutoFlg, tutoFlg);
}
void GameState::writeBossModeFlg(rt::Value& data) const {
    data.set(SaveKey::bossModeFlg, bossModeFlg);
}

}  // namespace urno
