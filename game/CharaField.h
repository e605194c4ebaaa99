#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/GamePro.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Event.h"
#include "runtime/display/MovieClip.h"

namespace urno {

class CharaFieldHost;
class Shujinkou;
class HahenEffect;
class MainCoinEffect;
class NumEffect;
class FeverNumEffect;
class WazaItem;
class Murabito;
class Haikei;
class MainUrno;
class YushaMC;

// The tap area at the top of the game screen: the hero strikes the pot, coins
// fly to the gold counter, special-move items drop, and every 40 minutes the
// same strip becomes the fever stage. Bound to the library clip "CharaField",
// so its laid-out children exist from the constructor on.
class CharaField : public rt::MovieClip {
public:
    explicit CharaField(const rt::Symbols& symbols);
    ~CharaField() override;

    // ---- Normal play: constants and tables ----
    static constexpr int32_t MAIN_URNO_HP_MAX = 12;
    static constexpr int32_t MAIN_URNO_DISP_CNT_MAX = 12;
    static constexpr int32_t MAIN_URNO_LV_MAX = GamePro::MAIN_ITEM_MAX + 1;
    static constexpr std::array<int32_t, 11> damageArray{1, 1, 1, 3, 3, 3, 3, 3, 5, 5, 12};
    static constexpr std::array<int32_t, MAIN_URNO_LV_MAX> dispCoinNumArray{4, 8, 12, 18, 24};
    static constexpr int32_t COIN_NUM_MAX = 48;
    static constexpr int32_t NUM_EFF_MAX = 8;
    static constexpr int32_t HAHEN_EFF_NUM = 3;
    static constexpr int32_t FIELD_HEIGHT = 500;
    static constexpr int32_t COIN_GATHER_POSX = 320;
    static constexpr int32_t COIN_GATHER_POSY = 60;
    static constexpr int32_t WAZA_TYPE_NUM = 8;
    static constexpr int32_t WAZAITEM_DISP_CNT_MAX = 720;
    static constexpr int32_t WAZA_TIME_MAX = 240;
    static constexpr int32_t WAZA_GAUGE_WIDTH_MAX = 80;
    static constexpr std::array<int32_t, WAZA_TYPE_NUM> wazaTypeLvArray{0, 1, 2, 3, 2, 0, 2, 2};
    static constexpr std::array<int32_t, 8> wazaDamageArray{3, 3, 3, 3, 3, 5, 5, 12};
    static constexpr std::array<int32_t, 4> wazaDamageArray2{5, 5, 5, 12};
    // Strike sound of each special-move type (0: plain striking).
    static const std::array<const char*, WAZA_TYPE_NUM> wazaSoundArray;

    // Derived at construction (deriveUrnoTables): gold of a fresh pot per
    // level, and gold per coin used to decide how many coins to show.
    std::array<int32_t, MAIN_URNO_LV_MAX> coinInUrnoArray{};
    std::array<int32_t, MAIN_URNO_LV_MAX> dispCoinTanka{};
    struct UrnoTables {
        std::array<int32_t, MAIN_URNO_LV_MAX> coinInUrno, dispCoinTanka;
    };
    static UrnoTables deriveUrnoTables();

    // ---- Normal play: state ----
    int32_t mainUrnoLv = 0;
    int32_t mainUrnoStat = 0;  // 0 about to appear, 1 standing, 2 broken
    int32_t mainUrnoDispCnt = 0;
    int32_t mainUrnoHp = MAIN_URNO_HP_MAX;
    int32_t coinInUrno = 0;
    int32_t tapFlg = 0;
    int32_t wazaItemStat = 0;
    int32_t wazaItemDispCnt = 0;
    int32_t wazaFlg = 0;
    int32_t wazaTypeNo = 0;
    int32_t wazaLv = 0;
    int32_t wazaTimeCnt = WAZA_TIME_MAX;
    int32_t wazaGaugeWidth = WAZA_GAUGE_WIDTH_MAX;
    int32_t jishaAdNo = 0;

    // ---- Fever flow ----
    static constexpr int32_t FEVER_DISP_CNT_MAX = 72;
    int32_t feverDispStat = 0;  // 0 normal, 1 offered, 2 march-in, 3 turn, 4 play, 5 run-off
    int32_t feverDispCnt = 0;
    int32_t jinariFlg = 0;
    double jinariX = 0;  // where the screen placed the field: the rumble shakes around it

    // ---- Fever stage ----
    static constexpr int32_t SCROLL_X_SPEED = 10;
    static constexpr int32_t SCROLL_Y_SPEED = 10;
    static constexpr int32_t SCROLL_Y_MIN = -630;
    static constexpr int32_t SCROLL_Y_MAX = 150;
    static constexpr int32_t URNO_TYPE_NUM = 4;
    static constexpr int32_t URNO_NUM_MAX = 100;
    static constexpr int32_t URNO_SET_CNT_MAX = 7;
    static constexpr int32_t URNO_SET_Y_NUM = 12;
    static constexpr int32_t URNO_TYPE_0_PER = 80;
    static constexpr int32_t URNO_TYPE_1_PER = 15;
    static constexpr int32_t URNO_TYPE_2_PER = 4;
    static constexpr int32_t URNO_TYPE_3_PER = 1;
    static constexpr int32_t YUSHA_NUM = 14;
    static constexpr int32_t CH_WIDTH = 65;
    static constexpr int32_t CH_HEIGHT = 65;
    static constexpr int32_t FEVER_NUM_EFF_MAX = 10;
    int32_t scrollY = 0;
    int32_t feverTapFlg = 0;
    int32_t feverMoveMukiFlg = 0;  // 1 up, -1 down, 0 none yet
    int32_t urnoSetCnt = 0;        // never reset: carries over between fever times
    std::array<int32_t, URNO_TYPE_NUM> urnoTypePointArray{1, 3, 5, 10};
    std::array<int32_t, URNO_TYPE_NUM> feverUrnoNumArray{0, 0, 0, 0};
    // Rest positions, recorded when the field is built.
    int32_t MURABITO_STD_X = 0, MURABITO_STD_Y = 0;
    int32_t DESK_STD_X = 0, DESK_STD_Y = 0;
    int32_t MAT_STD_X = 0, MAT_STD_Y = 0;
    int32_t CH_STD_X = 0, CH_STD_Y = 0;

    // ---- Laid-out children (null when the layout lacks one) ----
    rt::MovieClipPtr tap_mc;
    std::shared_ptr<Shujinkou> ch;  // the layout's ch_mc
    rt::MovieClipPtr critical_eff;
    rt::MovieClipPtr waza_gauge;
    rt::MovieClipPtr jisha_ad;
    std::shared_ptr<Murabito> murabito;
    rt::MovieClipPtr desk_mc;
    rt::MovieClipPtr mat_mc;
    std::shared_ptr<Haikei> haikei;
    rt::MovieClipPtr waku_line;
    rt::MovieClipPtr fever_btn;
    rt::MovieClipPtr feverYokoku_board;  // its _in.time_text: time to the next fever
    rt::MovieClipPtr limit_board;        // its _in (frame 1 normal, 2 warning) and _in.time_text
    rt::MovieClipPtr feverMoney_eff;     // its _in.money_text: the payout
    rt::MovieClipPtr fever_ch;

    // ---- Created at start, pooled ----
    rt::MovieClipPtr mainUrnoMC;
    std::vector<std::shared_ptr<HahenEffect>> hahenEffect;
    std::shared_ptr<WazaItem> wazaItem;
    std::vector<std::shared_ptr<MainCoinEffect>> coinArray;
    std::vector<std::shared_ptr<NumEffect>> numEffArray;
    std::vector<std::shared_ptr<rt::BitmapData>> urnoBDArray, urnoBDArray2;  // whole, broken per kind
    std::vector<std::shared_ptr<MainUrno>> urnoArray;
    std::vector<std::shared_ptr<YushaMC>> yushaArray;
    std::vector<rt::DisplayObject*> hitTestArray;  // heroes 0..13, then fever_ch
    std::vector<std::shared_ptr<FeverNumEffect>> feverNumEffArray;

    // ---- Called by the game screen ----
    void _start(CharaFieldHost* parentMC, int32_t urnoLv, int32_t bossModeFlg);
    void _remove();
    void play_loop();
    // Fever time: offer, start, end (run-off), close, the countdown board.
    void setFeverTime();
    void startFeverTime();
    void endFeverTime();
    void endFeverTime2();
    void dispFeverLimit(int32_t feverLimit);
    void startJinariEffect();
    void endJinariEffect();
    // The notice board's text (the game screen writes the time left).
    void setFeverYokokuText(const std::string& text);
    // The payout display: "+" and the grouped gold, played from frame 2.
    void dispFeverMoney(const std::string& text);

    // ---- Called by the actors ----
    void pickCoin(double price);

    // ---- Internal operations (public for tests and the runner) ----
    void attackUrno();
    void setDamageUrno(int32_t damagePoint);
    void setMainUrno();
    void setCoinEffect(int32_t coinNum, double totalCoinPrice);
    void setNumEffect(int32_t posX, int32_t posY, int32_t num);
    void setWazaItem();
    void startWaza();
    void endWaza();
    void setFeverUrno(int32_t typeNo, int32_t posX, int32_t posY);
    void setFeverNumEffect(int32_t posX, int32_t posY, int32_t num);
    // The highest special-move type that can drop with this balance.
    static int32_t wazaTypeMaxForMoney(double money);

    // ---- Touch handlers ----
    void _tap_mc_down(rt::Event& e);
    void _tap_mc_up(rt::Event& e);
    void _tap_mc_out(rt::Event& e);
    // Holding the pot strikes on by itself, steadily and slower than a
    // finger taps, so holding never beats playing.
    static constexpr int32_t HOLD_STRIKES_PER_SEC = 5;
    void _wazaItem(rt::Event& e);
    void _jisha_ad(rt::Event& e);
    void _fever_btn(rt::Event& e);
    void _haikei_tapDown(rt::Event& e);
    void _haikei_tapUp(rt::Event& e);

    CharaFieldHost* parentMC = nullptr;

    std::string className() const override { return "CharaField"; }
    nlohmann::json fields() const override;

private:
    // Building the field at start, in drawing order.
    void addPotClip(const std::string& lv);
    void addShardEffects(const std::string& lv);
    void setBossScenery();
    void addWazaItem();
    std::shared_ptr<rt::BitmapData> coinPicture() const;
    void addCoinPool(const std::shared_ptr<rt::BitmapData>& coinBD);
    void addFeverPots();
    void addFeverParty();
    void addFeverNumEffects(const std::shared_ptr<rt::BitmapData>& coinBD);
    void addNumEffects();
    void listenToTouches();
    void pickJishaAd();
    // Normal play, per frame.
    void advanceHeroAndPot();
    void strike();
    void advanceHold();
    int32_t holdCnt_ = 0;  // fifths of a frame towards the next held strike
    void advanceWazaItem();
    void advanceWazaGauge();
    // The fever time.
    void clearForFeverStage();
    void bringOnFeverFigure();
    void formUpParty();
    void feverStep();      // the fever steps of the per-frame loop
    void feverPlayStep();  // one frame of play (state 4)
    void sendPotWaves();
    void showPotsInBand();
    void scrollStageLeft();
    void steerParty();
    void scoreHits();
    void sortYusha();
    void moveStageY(int32_t dy);
    void resetFeverStage();
    void setLimitText(const std::string& text);
    rt::DisplayObject* hostDisplay() const;

    double feverFingerY_ = 0;  // the steering finger's y, in field coordinates
    std::vector<rt::ListenerHandle> handles_;
    rt::ListenerHandle screenMoveHandle_;
    bool started_ = false;
};

}  // namespace urno
