#pragma once
#include "core/GamePro.h"

#include <array>
#include <cstdint>
#include <limits>

namespace rt {
class Value;
}

namespace urno {

// The whole game state  and its economy, free of display code.
// Main owns one (it derives from this struct, so `money`, `souchiNumArray`
// and the rest are Main's own fields) and calls the operations below; the
// screens read the fields and share the arrays by reference.
//
// The store is reached only through its data tree: the write* operations
// put their keys into the map and leave the flush to the caller (Main's
// save operations are "write, then so.flush()").
struct GameState {
    static constexpr int32_t FLOOR_NUM_MAX = GamePro::FLOOR_NUM_MAX;
    static constexpr int32_t FLOOR_ITEM_MAX = GamePro::FLOOR_ITEM_MAX;
    static constexpr int32_t MAIN_ITEM_MAX = GamePro::MAIN_ITEM_MAX;
    static constexpr const std::array<int32_t, FLOOR_ITEM_MAX>& FLOOR_ITEM_MAGNI = GamePro::FLOOR_ITEM_MAGNI;
    static constexpr const std::array<double, FLOOR_NUM_MAX>& SOUCHI_MPS_ARRAY = GamePro::SOUCHI_MPS_ARRAY;

    static constexpr double MONEY_LIMIT = std::numeric_limits<double>::max();
    static constexpr double MAIN_MPS = 0;                  // base gold per second (stays 0)
    static constexpr int32_t FRAME_RATE = 24;              // the payout's divisor, not the measured rate
    static constexpr double FEVER_KANKAKU_TIME = 2400000;  // 40 minutes between fever times
    static constexpr int32_t MONEY_SAVE_CNT_MAX = 24;      // autosave on every 25th frame
    static constexpr double FIRST_FEVER_DELAY = 30000;     // first fever due 30 s after the first launch
    static constexpr double OFFLINE_MAX_MS = 1800000;      // offline earnings: at most 30 minutes
    static constexpr int32_t LONG_ABSENCE_SEC = 900;       // 15 minutes away rebuilds the game screen

    using FloorInts = std::array<int32_t, FLOOR_NUM_MAX>;
    using FloorNumbers = std::array<double, FLOOR_NUM_MAX>;
    using FloorItemInts = std::array<std::array<int32_t, FLOOR_ITEM_MAX>, FLOOR_NUM_MAX>;
    using MainItemInts = std::array<int32_t, MAIN_ITEM_MAX>;

    // Gold and counters.
    double money = 0;
    int32_t tapCount = 0;
    double totalMakeMoney = 0;
    double moneyMax = 0;
    double tapMakeMoney = 0;
    int32_t feverTimeNum = 0;
    double feverTotalMoney = 0;
    double feverMoneyMax = 0;
    double mps = 0;

    // Clock and stages.
    double nowTime = 0;        // the wall clock sampled at the start of each frame
    double lastTime = 0;       // nowTime of the last saveData
    double lastFeverTime = 0;  // wall clock of the last fever start
    int32_t feverInfoFlg = 0;
    int32_t moneySaveCnt = 0;
    int32_t gameStartFlg = 0;
    int32_t culcFlg = 1;  // offline step: 1 pending, 2 cover shown, 3 done
    int32_t tutoFlg = 0;
    int32_t bossModeFlg = 0;

    // Per floor and per item. Fixed sizes: nothing can index past them.
    FloorInts floorOpenFlgArray{};
    FloorInts souchiNumArray{};
    FloorNumbers floorMpsArray{};  // computed, never saved
    FloorItemInts floorItemBuyFlgArray{};
    MainItemInts mainItemBuyFlgArray{};
    FloorItemInts floorItemCheckFlgArray{};
    MainItemInts mainItemCheckFlgArray{};

    // ---- Start-up ----

    // Loads the state when the map's initFlg is at least 1, else initialises a
    // fresh one and writes it (first run; `now` is the launch wall clock).
    // Returns true on a first run: the caller then flushes. Either way the
    // gold per second is computed afterwards.
    bool loadOrInit(rt::Value& data, double now);
    // The load rules alone: scalars below 1 or not numbers stay 0; arrays are
    // mended (missing entries 0, extra ones ignored, a floor-item entry that
    // is not a list of 3 counts as three zeros, out-of-range flags 0).
    void load(const rt::Value& data);
    // First-run initialisation and its writes (money, tapCount,
    // lastFeverTime, feverInfoFlg, the six arrays, bossModeFlg, initFlg).
    void initFirstRun(rt::Value& data, double now);

    // ---- Economy ----

    // Adds or takes gold: stops at the largest finite double (totals then
    // unchanged), never goes below 0, and ignores NaN.
    void addMoney(double amount);
    bool checkBuy(double price) const { return price <= money; }
    // Outside 0..13 does nothing.
    void culcFloorMps(int32_t floor);
    void culcMps();
    // culcFloorMps for every floor, then culcMps.
    void culcAllMps();
    // One frame's share of the gold per second.
    void addMpfMoney() { addMoney(mps / FRAME_RATE); }
    void addTapCount();
    void addTapMakeMoney(double amount) { tapMakeMoney += amount; }

    // ---- The tick economy step ----

    // Call every frame once fpsOkFlg is 1. While gameStartFlg is 1: samples
    // the clock into nowTime, pays one frame's share and, once culcFlg is 3,
    // counts toward the autosave. Returns true on the frame that must run
    // saveData (every 25th frame); the counter is already back at 0 then.
    bool tick(double wallNow);
    // Resume: the autosave counts afresh and the offline step runs again.
    void onResume() {
        moneySaveCnt = 0;
        culcFlg = 1;
    }

    // ---- Offline earnings (culcTimeMoney = payTimeMoney + saveData) ----

    // Half the rate for the time since lastTime, 0..30 minutes.
    static double timeMoney(double mps, double nowTime, double lastTime);
    double timeMoney() const { return timeMoney(mps, nowTime, lastTime); }
    void payTimeMoney() { addMoney(timeMoney()); }

    // ---- Fever clock ----

    // False before tutorial stage 3; then true once 40 minutes have passed
    // since the last fever start.
    bool checkFeverTime() const;
    // The ready chime is due: the clock says ready and it has not sounded.
    bool feverInfoDue() const { return feverInfoFlg == 0 && checkFeverTime(); }

    // ---- The 15-minute rule of resume ----

    // The wall clock in whole seconds, cut (what `lastAppData` stores).
    static int32_t wholeSeconds(double wallMs);
    // A stored lastAppData of 0 (never suspended) never restarts.
    static bool isLongAbsence(int32_t lastAppData, int32_t nowSec);
    static bool isLongAbsence(const rt::Value& data, double wallNowMs);

    // ---- Writers: put keys into the store's map; the caller flushes ----

    // saveData: money, totalMakeMoney, moneyMax, tapMakeMoney, tapCount, and
    // lastTime = nowTime.
    void writeSaveData(rt::Value& data);
    void writeFloorOpenFlg(rt::Value& data) const;
    void writeFloorLv(rt::Value& data) const;  // souchiNumArray (savefloorLv)
    void writeFloorItemBuyFlg(rt::Value& data) const;
    void writeMainItemBuyFlg(rt::Value& data) const;
    void writeFloorItemCheckFlg(rt::Value& data) const;
    void writeMainItemCheckFlg(rt::Value& data) const;
    // saveLastFeverTime: lastFeverTime = nowTime, written.
    void writeLastFeverTime(rt::Value& data);
    void writeFeverInfoFlg(rt::Value& data) const;
    // feverTimeNum + 1, written.
    void addFeverTimeNum(rt::Value& data);
    // feverTotalMoney + amount, feverMoneyMax raised; both written (no flush:
    // the fever record's flush follows).
    void addfeverTotalMoney(rt::Value& data, double amount);
    // startGame's first half: gameStartFlg = 1, written (then the caller
    // flushes, runs saveData and sets culcFlg = 3).
    void writeGameStart(rt::Value& data);
    void writeTutoFlg(rt::Value& data) const;
    void writeBossModeFlg(rt::Value& data) const;
};

}  // namespace urno
