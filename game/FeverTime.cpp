/*
 * Steps a fever time through the states of feverStat, one play_loop call per frame. The loop makes
 * the offer, counts the running time and opens the result, while startFeverTime (1 to 2) and
 * closeResultPop (4 to 5, through endFeverTime2) are the steps called from outside it. The catches
 * are counted in chara_field; endFeverTime turns them into points and gold, openResultPop shows
 * them and endFeverTime2 pays them. _set has to run first, because without a game or chara_field
 * these steps return at once.
 */
#include "game/FeverTime.h"

#include <cmath>

#include "core/Main.h"
#include "core/MyUtil.h"
#include "core/SaveKeys.h"
#include "game/CharaField.h"
#include "game/CharaFieldHost.h"
#include "game/FeverTimeHost.h"
#include "game/FieldArt.h"
#include "game/Flashes.h"
#include "game/ResultPop.h"
#include "game/SceneSteps.h"
#include "runtime/base/Num.h"
#include "runtime/display/Fields.h"
#include "runtime/value/Value.h"

namespace urno {

namespace {

constexpr int32_t kTutoDone = 5;       // the tutorial is over from this stage on
constexpr int32_t kFeverHelpCnt = 72;  // the first fever ever opens its help here
constexpr int32_t kLogoY = 80 + 250;   // the cut-ins' height below stdY
constexpr int32_t kTickFrom = 3;       // the last seconds tick and warn

std::string twoDigits(double v) {
    std::string text = v < 10 ? "0" : "";
    text += rt::numberToString(v);
    return text;
}

}  // namespace

Main* FeverTime::game() const {
    return host_ ? host_->feverGame() : nullptr;
}

void FeverTime::_set(FeverTimeHost* host, rt::DisplayObjectContainer* screen) {
    host_ = host;
    screen_ = screen;
    if (screen_) {
        chara_field = screen_->child<CharaField>("chara_field");
        result_pop = screen_->child<ResultPop>("result_pop");
        info_bar = screen_->child<rt::MovieClip>("info_bar");
        help_btn = screen_->getChildByName("help_btn");
        feverStart_logo = screen_->child<rt::MovieClip>("feverStart_logo");
        feverEnd_logo = screen_->child<rt::MovieClip>("feverEnd_logo");
        game_btn_info_mark = FieldArt::path(screen_, "menu_bar.game_btn.info_mark");
    }
    // The popup needs the screen under its other interface; the cast gives null when the host does
    // not implement CharaFieldHost too.
    if (result_pop) result_pop->_set(dynamic_cast<CharaFieldHost*>(host));
    // Only a number of at least 1 counts as saved.
    if (Main* m = game()) {
        const rt::Value& d = m->data();
        const rt::Value kiroku = d.get(SaveKey::feverUrnoMoneyKiroku);
        feverUrnoMoneyKiroku = kiroku.isNumber() && kiroku.asNumber() >= 1 ? kiroku.asNumber() : 0;
        const rt::Value tuto = d.get(SaveKey::feverTutoFlg);
        feverTutoFlg = tuto.isNumber() && tuto.asInt() >= 1 ? tuto.asInt() : 0;
    }
}

void FeverTime::_remove() {
    if (result_pop) result_pop->_remove();
}

// Peels off the remainders from the smallest unit up, so parts of a second are cut and not
// rounded: 125500 ms leaves 125 s, then 5 s and 2 min, giving "02:05".
std::string FeverTime::TimeGetTimeString(double time) {
    const double ms = std::fmod(time, 1000);
    const double totalSec = (time - ms) / 1000;
    const double sec = std::fmod(totalSec, 60);
    const double totalMin = (totalSec - sec) / 60;
    const double min = std::fmod(totalMin, 60);
    return twoDigits(min) + ":" + twoDigits(sec);
}

// 120 points at 2.5 gold per second pay 120 + 300 = 420; with no income the points themselves are
// still paid.
double FeverTime::feverPayout(int32_t points, double mps) {
    return points + mps * points;
}

void FeverTime::play_loop() {
    Main* m = game();
    if (!m || !chara_field) return;
    // The cut-ins' sparkles come and go with their timelines.
    Flashes::soften(feverStart_logo.get(), {"spark1", "spark2"});
    Flashes::soften(feverEnd_logo.get(), {"spark1", "spark2"});
    switch (feverStat) {
        case 0:
            // Until the tutorial is over there is neither a countdown text nor an offer.
            if (m->tutoFlg < kTutoDone) break;
            dispFeverYokokuTime();
            if (SceneSteps::feverCheck(*m)) {
                // Clears the last fever's totals before the offer, as addUpFeverPoints adds onto
                // feverUrnoMoney.
                setFeverTime();
                feverStat = 1;
            }
            break;
        // Nothing in this state ends the offer; it stands until startFeverTime is called.
        case 1:
            // The game button tells a player who scrolled away that the fever waits.
            if (game_btn_info_mark && host_) game_btn_info_mark->visible = chara_field->y < host_->getMaxY() - 10;
            break;
        case 2:
            // Tested before counting up, so frame 720 still shows 0 left and the fever ends on the
            // frame after it.
            if (feverTimeCnt >= FEVER_TIME_CNT_MAX) {
                endFeverTime();
                feverStat = 3;
                feverTimeCnt = 0;
                feverDispCnt = 0;
                break;
            }
            ++feverTimeCnt;
            if (feverTimeCnt % 24 == 0) {
                // The count is shown once every 24 frames: 29 at frame 24, 3 at frame 648. The
                // ticking therefore sounds for 3, 2, 1 and 0.
                const int32_t left = (FEVER_TIME_CNT_MAX - feverTimeCnt) / 24;
                chara_field->dispFeverLimit(left);
                if (left <= kTickFrom) m->playSE("clickSound");
            }
            // The flag is stored before the help opens, so the help does not come again in a later
            // fever or after a restart.
            if (feverTimeCnt == kFeverHelpCnt && feverTutoFlg == 0) {
                feverTutoFlg = 1;
                m->data()[SaveKey::feverTutoFlg] = rt::Value(feverTutoFlg);
                m->flush();
                if (host_) host_->openHelpPop();
            }
            break;
        case 3:
            // Holds for 48 frames after the end, leaving the closing cut-in time on screen; the
            // next frame opens the popup.
            if (feverDispCnt < FEVER_DISP_CNT_MAX) {
                ++feverDispCnt;
                break;
            }
            feverDispCnt = 0;
            chara_field->dispFeverLimit(FEVER_TIME_CNT_MAX);
            m->setMainSound(0);
            openResultPop();
            feverStat = 4;
            break;
        case 4:
            if (result_pop) result_pop->play_loop();
            break;
        // Lasts a single frame, after which the wait for the next fever begins.
        case 5:
            feverStat = 0;
            break;
        default:
            break;
    }
}

void FeverTime::dispFeverYokokuTime() {
    Main* m = game();
    if (!m || !chara_field) return;
    // With the last fever at 1000000 and now at 3340000, 60000 ms are left and the text is
    // "01:00". This is display only: the offer itself hangs on SceneSteps::feverCheck.
    const double left = m->lastFeverTime + FEVER_KANKAKU_TIME - m->nowTime;
    chara_field->setFeverYokokuText(left <= 0 ? "00:00" : TimeGetTimeString(left));
}

void FeverTime::setFeverTime() {
    feverTotalMoney = 0;
    feverUrnoMoney = 0;
    if (chara_field) chara_field->setFeverTime();
}

void FeverTime::startFeverTime() {
    Main* m = game();
    if (!m || !chara_field) return;
    // Only a standing offer can be taken, so a second call during a running fever does nothing,
    // and a countdown to boss mode blocks the start.
    if ((host_ && host_->isGotoBossMode()) || feverStat != 1) return;
    m->addFeverTimeNum();
    feverStat = 2;
    chara_field->startFeverTime();
    m->saveLastFeverTime();
    // The offer is taken: the next one is announced again.
    m->feverInfoFlg = 0;
    m->saveFeverInfoFlg();
    showFeverStart();
    m->setMainSound(3);
}

// The screen around the stage: the info bar's fever look, the list held at
// the top with its heroes away, the cut-in and the help button.
void FeverTime::showFeverStart() {
    if (info_bar) info_bar->gotoAndPlay(2);
    if (host_) host_->feverLockScroll();
    if (game_btn_info_mark) game_btn_info_mark->visible = false;
    if (host_) host_->kakusuYushaAll();
    if (feverStart_logo) {
        feverStart_logo->x = 0;
        feverStart_logo->y = (host_ ? host_->getStdY() : 0) + kLogoY;
        feverStart_logo->gotoAndPlay(2);
    }
    if (help_btn) help_btn->visible = true;
}

// Closes the running part but pays nothing yet. The gold is fixed here with the income of this
// moment and waits in feverTotalMoney until endFeverTime2.
void FeverTime::endFeverTime() {
    Main* m = game();
    if (!m || !chara_field) return;
    chara_field->endFeverTime();
    if (host_) host_->feverUnlockScroll();
    if (info_bar) info_bar->gotoAndPlay(info_bar->currentFrame() + 1);
    addUpFeverPoints(m->mps);
    showFeverEnd();
}

// Multiplies each type's count by its points: 10 caught at 1 point and 3 at 5 points make 25. The
// loop runs over the counts, so urnoTypePointArray must be at least as long as feverUrnoNumArray.
void FeverTime::addUpFeverPoints(double mps) {
    for (size_t k = 0; k < chara_field->feverUrnoNumArray.size(); ++k)
        feverUrnoMoney += chara_field->feverUrnoNumArray[k] * chara_field->urnoTypePointArray[k];
    feverTotalMoney = feverPayout(feverUrnoMoney, mps);
}

// The closing cut-in; the help goes, and the result popup gets its banner.
void FeverTime::showFeverEnd() {
    if (feverEnd_logo) {
        feverEnd_logo->x = 0;
        feverEnd_logo->y = (host_ ? host_->getStdY() : 0) + kLogoY;
        feverEnd_logo->gotoAndPlay(2);
    }
    if (help_btn) help_btn->visible = false;
    if (result_pop) result_pop->setAd();
}

void FeverTime::openResultPop() {
    Main* m = game();
    if (!m || !chara_field) return;
    int32_t updateFlg = 0;
    // The record compares points, not gold, and an equal score is no new record. The flag has to
    // be decided before saving, which overwrites the old best.
    if (feverUrnoMoneyKiroku < feverUrnoMoney) {
        updateFlg = 1;
        saveFeverUrnoMoney();
    }
    if (result_pop) {
        result_pop->x = 0;
        result_pop->y = 0;
        const auto& nums = chara_field->feverUrnoNumArray;
        const auto& points = chara_field->urnoTypePointArray;
        result_pop->_open(std::vector<int32_t>(nums.begin(), nums.end()),
                          std::vector<int32_t>(points.begin(), points.end()), m->mps, feverTotalMoney, updateFlg);
    }
    m->playSE("sleapSound");
}

void FeverTime::closeResultPop() {
    if (result_pop) {
        // Parks the popup off the stage; openResultPop brings it back to 0.
        result_pop->x = 5000;
        result_pop->_close();
    }
    endFeverTime2();
    if (Main* m = game()) m->interLoadPlay();
}

// The second half of the ending, run once the result popup is closed. State 5 stops play_loop from
// stepping the popup, then the gold is paid and the heroes return.
void FeverTime::endFeverTime2() {
    Main* m = game();
    if (!m || !chara_field) return;
    m->setMainSound(m->bossModeFlg == 1 ? 4 : 2);
    feverStat = 5;
    payOutFever(*m);
    if (host_) host_->dispYushaAll();
    chara_field->endFeverTime2();
}

void FeverTime::payOutFever(Main& m) {
    if (feverTotalMoney >= 1) {
        // The text must be made before addFeverResult, which sets feverTotalMoney back to 0. A
        // fever without points shows no gain and pays nothing.
        chara_field->dispFeverMoney(MyUtil::feverGainText(feverTotalMoney));
        addFeverResult();
        // The best already holds the larger of the old best and these points.
        m.data()[SaveKey::feverUrnoMoneyKiroku] = rt::Value(feverUrnoMoneyKiroku);
        m.flush();
    }
}

void FeverTime::addFeverResult() {
    Main* m = game();
    if (!m || feverTotalMoney <= 0) return;
    m->addfeverTotalMoney(feverTotalMoney);
    m->addMoney(feverTotalMoney);
    // Emptied once paid, so that another call cannot pay the same fever twice.
    feverTotalMoney = 0;
}

void FeverTime::saveFeverUrnoMoney() {
    feverUrnoMoneyKiroku = feverUrnoMoney;
    if (Main* m = game()) {
        m->data()[SaveKey::feverUrnoMoneyKiroku] = rt::Value(feverUrnoMoneyKiroku);
        m->flush();
    }
}

// Repeating the current value changes nothing, so the sound is not restarted by it. The value 99
// is never stored: it stops the sound and starts it again if the kept flag is 1.
void FeverTime::setJinariSound(int32_t f) {
    if (f == jinariSoundFlg) return;
    if (f != 99) jinariSoundFlg = f;
    Main* m = game();
    if (!m) return;
    m->stopSE("jinariSound");
    if (jinariSoundFlg == 1) m->playSE("jinariSound");
}

nlohmann::json FeverTime::fields() const {
    // Not printed: the display objects and the host and screen it works for.
    URNO_NOT_PRINTED(chara_field, result_pop, info_bar, feverStart_logo, feverEnd_logo, help_btn, game_btn_info_mark,
                     host_, screen_);
    return URNO_FIELDS(feverStat, feverTimeCnt, FEVER_TIME_CNT_MAX, feverUrnoMoney, feverTotalMoney,
                       feverUrnoMoneyKiroku, FEVER_DISP_CNT_MAX, feverDispCnt, feverTutoFlg, jinariSoundFlg);
}

}  // namespace urno
