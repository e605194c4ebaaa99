#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/MovieClip.h"

namespace urno {

class CharaField;
class FeverTimeHost;
class Main;
class ResultPop;

// The game screen's half of the fever time: the wait for the 40-minute clock,
// the offer, the start, the 720-frame clock, the end, the result popup, the
// closing with its payout, and the rumble sound. GameScene keeps one, hands
// it its layout, forwards the operations of the same names and runs
// play_loop() as its fever dispatch (skipped while the help popup is open).
// The fields are GameScene's fever fields.
class FeverTime {
public:
    static constexpr int32_t FEVER_TIME_CNT_MAX = 720;
    static constexpr int32_t FEVER_DISP_CNT_MAX = 48;
    static constexpr double FEVER_KANKAKU_TIME = 2400000;

    int32_t feverStat = 0;  // 0 waiting, 1 offered, 2 running, 3 ended, 4 result, 5 closing
    int32_t feverTimeCnt = 0;
    int32_t feverUrnoMoney = 0;
    double feverTotalMoney = 0;
    double feverUrnoMoneyKiroku = 0;
    int32_t feverDispCnt = 0;
    int32_t feverTutoFlg = 0;
    int32_t jinariSoundFlg = 0;

    // Once, while the game screen is built: keeps the screen and its
    // children, and loads feverUrnoMoneyKiroku and feverTutoFlg from the store.
    // Also hands the screen to the result popup (its _set).
    void _set(FeverTimeHost* host, rt::DisplayObjectContainer* screen);
    // When the screen goes: closes the result popup.
    void _remove();

    // The fever dispatch, once per frame (not while the help popup is open).
    void play_loop();

    void setFeverTime();
    void startFeverTime();
    void endFeverTime();
    void endFeverTime2();
    void openResultPop();
    void closeResultPop();
    void dispFeverYokokuTime();
    void addFeverResult();
    void saveFeverUrnoMoney();
    void setJinariSound(int32_t jinariSoundFlg);
    // "MM:SS" of a time in ms; whole hours are dropped.
    static std::string TimeGetTimeString(double time);
    // The gold a fever time pays: points + gold per second x points.
    static double feverPayout(int32_t points, double mps);

    nlohmann::json fields() const;

    // The screen's children this works with (looked up in _set).
    std::shared_ptr<CharaField> chara_field;
    std::shared_ptr<ResultPop> result_pop;
    rt::MovieClipPtr info_bar, feverStart_logo, feverEnd_logo;
    std::shared_ptr<rt::DisplayObject> help_btn;
    std::shared_ptr<rt::DisplayObject> game_btn_info_mark;  // menu_bar.game_btn.info_mark

private:
    void showFeverStart();
    void addUpFeverPoints(double mps);
    void showFeverEnd();
    void payOutFever(Main& m);
    // The game, through the host.
    Main* game() const;

    FeverTimeHost* host_ = nullptr;
    rt::DisplayObjectContainer* screen_ = nullptr;
};

}  // namespace urno
