/*
 * Runs the pot field, where a tapped pot gives up coins and a fever stage sends a party of heroes
 * through waves of pots. _start builds the display children and fixed pools, then play_loop
 * advances everything once per frame. Blows go from touch handlers through attackUrno and
 * setDamageUrno to coins, whose gold reaches the host in pickCoin. feverDispStat steers the fever:
 * 0 none, 1 offered, 2 entering, 3 starting, 4 playing, 5 leaving. The calls setFeverTime,
 * startFeverTime, endFeverTime and endFeverTime2 belong in that order, with feverStep making the
 * moves from 2 to 4.
 */
#include "game/CharaField.h"

#include <algorithm>
#include <cmath>

#include "core/MyUtil.h"
#include "game/CharaFieldHost.h"
#include "game/DepthSort.h"
#include "game/FeverNumEffect.h"
#include "game/FieldArt.h"
#include "game/HahenEffect.h"
#include "game/Haikei.h"
#include "game/MainCoinEffect.h"
#include "game/MainUrno.h"
#include "game/Murabito.h"
#include "game/NumEffect.h"
#include "game/Shujinkou.h"
#include "game/WazaItem.h"
#include "game/YushaMC.h"
#include "runtime/base/Num.h"
#include "runtime/display/Fields.h"
#include "runtime/display/Stage.h"

namespace urno {

// Indexed by wazaTypeNo while a special move runs. Entry 0 is the sound of a plain strike.
const std::array<const char*, CharaField::WAZA_TYPE_NUM> CharaField::wazaSoundArray{
    "hitSound",    "swordSound",   "swordSound2", "bomSound",
    "swordSound2", "harisenSound", "fireSound",   "crashSound3vol100"};

namespace {

// The laid-out child `name` as a T; when the layout lacks it (or it is of
// another class) a stand-in is added, so the field never works on nothing.
template <class T>
std::shared_ptr<T> laidOut(rt::MovieClip& field, const std::string& name) {
    if (auto c = field.child<T>(name)) return c;
    auto made = std::make_shared<T>(field.symbols());
    made->name = name;
    made->visible = false;
    field.addChild(made);
    return made;
}

// Formation of the party: column x per hero and y offsets from the figure.
constexpr std::array<int32_t, CharaField::YUSHA_NUM> kYushaX{-470, -470, -470, -520, -520, -520, -520,
                                                             -570, -570, -570, -570, -570, -620, -620};
// Paired with kYushaX by index. Hero 7 stands at x -570 and 80 above the fever figure; all columns
// are negative, so the party starts left of the field's origin.
constexpr std::array<int32_t, CharaField::YUSHA_NUM> kYushaDY{0,   -40, 40, -60, -20, 20,  60,
                                                              -80, -40, 0,  40,  80,  -60, 20};

// Sounds of a fever pot breaking, after "crashSoundvol70", by kind.
const std::array<std::vector<const char*>, CharaField::URNO_TYPE_NUM> kFeverCrashSounds{{
    {"coinSound1vol70"},
    {"coinSound2vol70", "coinSound1vol70"},
    {"coinSound2vol70", "coinSound3vol70"},
    {"coinSound4vol150", "coinSound5vol70"},
}};

// Half the side of a hit box, about 21.67. Two boxes overlap while their centres are less than
// about 43.33 apart on both axes.
constexpr double kFeverHitHalf = 65.0 / 3;  // CH_WIDTH / 3, as a fraction
constexpr int32_t kSceneryOutX = -500;      // scenery slides left until past this
// While the stage is being left, the fever figure moves right until it reaches this x.
constexpr double kFeverChOutX = 840;

}  // namespace

// Works out, for each pot level, the gold in a pot and the gold one drawn coin stands for. The
// content is the level's multiplier times the average number of plain strikes that a pot's hit
// points last, rounded up: 100 hit points at an average damage of 8 make 12.5 strikes, so a
// multiplier of 2 gives 25.
CharaField::UrnoTables CharaField::deriveUrnoTables() {
    UrnoTables t{};
    double sum = 0;
    for (int32_t d : damageArray) sum += d;
    const double average = sum / static_cast<double>(damageArray.size());
    const double strikes = MAIN_URNO_HP_MAX / average;
    for (int32_t k = 0; k < MAIN_URNO_LV_MAX; ++k) {
        // Level 0 has no item behind it and uses 1; level k takes the multiplier of item k - 1.
        const double magni = k == 0 ? 1.0 : static_cast<double>(GamePro::MAIN_ITEM_MAGNI[static_cast<size_t>(k - 1)]);
        t.coinInUrno[static_cast<size_t>(k)] = rt::toInt32(std::ceil(magni * strikes));
        t.dispCoinTanka[static_cast<size_t>(k)] = rt::toInt32(
            static_cast<double>(t.coinInUrno[static_cast<size_t>(k)]) / dispCoinNumArray[static_cast<size_t>(k)]);
    }
    return t;
}

// Gives the highest special-move type that setWazaItem may draw, so richer players meet more
// types. Each limit belongs to the next step: 99999 gives 3 and 100000 gives 4.
int32_t CharaField::wazaTypeMaxForMoney(double money) {
    if (money < 10000) return 2;
    if (money < 100000) return 3;
    if (money < 1000000) return 4;
    if (money < 10000000) return 5;
    if (money < 100000000) return 6;
    return 7;
}

// Finds the laid-out children and notes their resting places. The pools, the item and the
// listeners need the host and the pot level, so they wait for _start.
CharaField::CharaField(const rt::Symbols& symbols) : rt::MovieClip(symbols) {
    FieldArt::bind(*this, "CharaField");
    tap_mc = laidOut<rt::MovieClip>(*this, "tap_mc");
    tap_mc->visible = true;
    ch = laidOut<Shujinkou>(*this, "ch_mc");
    critical_eff = laidOut<rt::MovieClip>(*this, "critical_eff");
    waza_gauge = laidOut<rt::MovieClip>(*this, "waza_gauge");
    jisha_ad = laidOut<rt::MovieClip>(*this, "jisha_ad");
    murabito = laidOut<Murabito>(*this, "murabito");
    desk_mc = laidOut<rt::MovieClip>(*this, "desk_mc");
    mat_mc = laidOut<rt::MovieClip>(*this, "mat_mc");
    haikei = laidOut<Haikei>(*this, "haikei");
    waku_line = laidOut<rt::MovieClip>(*this, "waku_line");
    fever_btn = laidOut<rt::MovieClip>(*this, "fever_btn");
    feverYokoku_board = laidOut<rt::MovieClip>(*this, "feverYokoku_board");
    limit_board = laidOut<rt::MovieClip>(*this, "limit_board");
    feverMoney_eff = laidOut<rt::MovieClip>(*this, "feverMoney_eff");
    fever_ch = laidOut<rt::MovieClip>(*this, "fever_ch");

    // Only tap_mc, the item, jisha_ad, fever_btn and haikei take touches; the
    // effects and boards that hide themselves on their first frame start hidden.
    for (const rt::MovieClipPtr& c :
         std::initializer_list<rt::MovieClipPtr>{ch, critical_eff, waza_gauge, murabito, desk_mc, mat_mc, waku_line,
                                                 feverYokoku_board, limit_board, feverMoney_eff, fever_ch}) {
        c->mouseEnabled = false;
        c->mouseChildren = false;
    }
    critical_eff->visible = false;
    waza_gauge->visible = false;
    limit_board->visible = false;
    feverMoney_eff->visible = false;
    fever_ch->visible = false;
    // Resting places are read here, before anything moves, because resetFeverStage puts the
    // scenery and the figure back to them. CH_STD_Y is also the height that steerParty compares
    // the finger with.
    MURABITO_STD_X = rt::toInt32(murabito->x);
    MURABITO_STD_Y = rt::toInt32(murabito->y);
    DESK_STD_X = rt::toInt32(desk_mc->x);
    DESK_STD_Y = rt::toInt32(desk_mc->y);
    MAT_STD_X = rt::toInt32(mat_mc->x);
    MAT_STD_Y = rt::toInt32(mat_mc->y);
    CH_STD_X = rt::toInt32(fever_ch->x);
    CH_STD_Y = rt::toInt32(fever_ch->y);
    // The field itself takes no touches; some of its children do.
    mouseEnabled = false;
    // The tables cover every level at once, so the rest of the code only has to index them with
    // mainUrnoLv.
    UrnoTables t = deriveUrnoTables();
    coinInUrnoArray = t.coinInUrno;
    dispCoinTanka = t.dispCoinTanka;
    fever_btn->visible = false;
    feverUrnoNumArray.fill(0);
}

// The listeners capture a raw this, and some sit on the host's display and on the stage, so they
// must be gone before the field is.
CharaField::~CharaField() {
    for (auto& h : handles_) h.remove();
    screenMoveHandle_.remove();
}

// The host is known only through its interface. The cast yields null when there is no host or it
// is no display object, and listenToTouches then leaves out the screen-wide listeners.
rt::DisplayObject* CharaField::hostDisplay() const {
    return dynamic_cast<rt::DisplayObject*>(parentMC);
}

// Builds the field for one pot level. The host must not be null, since listenToTouches asks it for
// the stage. The order of the calls sets the drawing depth: what is added or brought to the front
// later covers what came before, so the coins lie over the hero and waku_line ends on top.
void CharaField::_start(CharaFieldHost* p, int32_t urnoLv, int32_t bossModeFlg) {
    parentMC = p;
    // The level indexes the coin tables and picks symbol names, so it is clamped before either
    // use.
    mainUrnoLv = std::clamp(urnoLv, 0, MAIN_URNO_LV_MAX - 1);
    const std::string lv = std::to_string(mainUrnoLv);
    ch->_start(this);
    addPotClip(lv);
    addShardEffects(lv);
    if (bossModeFlg != 0) setBossScenery();
    FieldArt::toFront(*this, murabito);
    FieldArt::toFront(*this, tap_mc);
    FieldArt::toFront(*this, ch);
    addWazaItem();
    const std::shared_ptr<rt::BitmapData> coinBD = coinPicture();
    addCoinPool(coinBD);
    FieldArt::toFront(*this, critical_eff);
    FieldArt::toFront(*this, jisha_ad);
    FieldArt::toFront(*this, feverYokoku_board);
    FieldArt::toFront(*this, fever_btn);
    addFeverPots();
    addFeverParty();
    addFeverNumEffects(coinBD);
    addNumEffects();
    FieldArt::toFront(*this, limit_board);
    FieldArt::toFront(*this, feverMoney_eff);
    FieldArt::toFront(*this, waku_line);
    listenToTouches();
    pickJishaAd();
    // Set last: until then play_loop returns at once and cannot touch a pot clip or item that does
    // not exist yet.
    started_ = true;
}

// Replaces the laid-out placeholder "_in" by the clip of the level; level 3 uses the symbol
// "MainUrnoMC3". The clip is a child of tap_mc, so it shrinks with it when pressed.
void CharaField::addPotClip(const std::string& lv) {
    if (auto in = tap_mc->getChildByName("_in")) tap_mc->removeChild(in);
    mainUrnoMC = FieldArt::newClip(symbols(), "MainUrnoMC" + lv);
    mainUrnoMC->name = "mainUrnoMC";
    tap_mc->addChild(mainUrnoMC);
}

// Shards use the symbol of the same level as the pot and are placed where it stands. The pool is
// fixed, and setDamageUrno takes the first idle one.
void CharaField::addShardEffects(const std::string& lv) {
    hahenEffect.clear();
    FieldArt::addPool(*this, hahenEffect, HAHEN_EFF_NUM, "hahenEffect", [&](int32_t) {
        auto h = std::make_shared<HahenEffect>(FieldArt::newClip(symbols(), "HahenEffect" + lv));
        h->x = tap_mc->x;
        h->y = tap_mc->y;
        return h;
    });
}

void CharaField::setBossScenery() {
    murabito->gotoAndStop(2);
    mat_mc->gotoAndStop(2);
    desk_mc->gotoAndStop(2);
    haikei->setBossMode();
}

// The single item is created once and parked far outside the view at x 5000 until setWazaItem
// moves it to the pot.
void CharaField::addWazaItem() {
    wazaItem = std::make_shared<WazaItem>(symbols(), this);
    wazaItem->name = "wazaItem";
    wazaItem->x = 5000;
    addChild(wazaItem);
}

// The game screen's coin picture, else the library's own.
std::shared_ptr<rt::BitmapData> CharaField::coinPicture() const {
    std::shared_ptr<rt::BitmapData> coinBD = parentMC ? parentMC->getCoinBD() : nullptr;
    if (!coinBD) coinBD = FieldArt::picture(symbols(), "IMG_Coin");
    return coinBD;
}

// The whole pool is made up front, so setCoinEffect only has to wake idle coins. All of them share
// one picture.
void CharaField::addCoinPool(const std::shared_ptr<rt::BitmapData>& coinBD) {
    coinArray.clear();
    FieldArt::addPool(*this, coinArray, COIN_NUM_MAX, "coinArray", [&](int32_t) {
        auto c = std::make_shared<MainCoinEffect>(symbols(), this, coinBD);
        c->x = tap_mc->x;
        c->y = tap_mc->y;
        return c;
    });
}

// The fever pots; pictures are read kind by kind until one is missing.
void CharaField::addFeverPots() {
    // The pictures come before the pool because each pot is given pointers to these two arrays.
    // The arrays are members and so stay in place for the pots.
    urnoBDArray.clear();
    urnoBDArray2.clear();
    for (int32_t k = 0; k < URNO_TYPE_NUM; ++k) {
        auto whole = FieldArt::picture(symbols(), "IMG_MainUrno" + std::to_string(k) + "_0");
        auto broken = FieldArt::picture(symbols(), "IMG_MainUrno" + std::to_string(k) + "_1");
        // Stopping at the first gap keeps the index equal to the kind. A missing broken picture is
        // replaced by the whole one, so both arrays stay equally long.
        if (!whole) break;
        urnoBDArray.push_back(whole);
        urnoBDArray2.push_back(broken ? broken : whole);
    }
    urnoArray.clear();
    FieldArt::addPool(*this, urnoArray, URNO_NUM_MAX, "urnoArray", [&](int32_t i) {
        return std::make_shared<MainUrno>(symbols(), this, i, &urnoBDArray, &urnoBDArray2);
    });
}

// The heroes and the fever figure, which also break the pots they touch.
void CharaField::addFeverParty() {
    // hitTestArray holds raw pointers owned by yushaArray and fever_ch, so it has to be refilled
    // whenever the heroes are made anew.
    yushaArray.clear();
    hitTestArray.clear();
    FieldArt::addPool(*this, yushaArray, YUSHA_NUM, "yushaArray", [&](int32_t i) {
        auto y = std::make_shared<YushaMC>(symbols(), this, i);
        y->x = 5000;
        return y;
    });
    for (auto& y : yushaArray) hitTestArray.push_back(y.get());
    hitTestArray.push_back(fever_ch.get());
    FieldArt::toFront(*this, fever_ch);
}

void CharaField::addFeverNumEffects(const std::shared_ptr<rt::BitmapData>& coinBD) {
    feverNumEffArray.clear();
    FieldArt::addPool(*this, feverNumEffArray, FEVER_NUM_EFF_MAX, "feverNumEffArray", [&](int32_t) {
        auto n = std::make_shared<FeverNumEffect>(symbols(), coinBD);
        n->x = 5000;
        return n;
    });
}

void CharaField::addNumEffects() {
    numEffArray.clear();
    FieldArt::addPool(*this, numEffArray, NUM_EFF_MAX, "numEffArray", [this](int32_t) {
        auto n = std::make_shared<NumEffect>(symbols());
        n->x = 5000;
        return n;
    });
}

// Earlier handles are removed first, so that a second _start does not make one touch act twice.
void CharaField::listenToTouches() {
    for (auto& h : handles_) h.remove();
    handles_.clear();
    auto on = [this](rt::DisplayObject& target, const char* type, void (CharaField::*fn)(rt::Event&)) {
        handles_.push_back(target.addEventListener(type, [this, fn](rt::Event& e) { (this->*fn)(e); }));
    };
    on(*tap_mc, rt::Event::MOUSE_DOWN, &CharaField::_tap_mc_down);
    on(*tap_mc, rt::Event::MOUSE_UP, &CharaField::_tap_mc_up);
    on(*tap_mc, rt::Event::ROLL_OUT, &CharaField::_tap_mc_out);
    on(*fever_btn, rt::Event::MOUSE_DOWN, &CharaField::_fever_btn);
    on(*haikei, rt::Event::MOUSE_DOWN, &CharaField::_haikei_tapDown);
    on(*wazaItem, rt::Event::MOUSE_DOWN, &CharaField::_wazaItem);
    on(*jisha_ad, rt::Event::MOUSE_DOWN, &CharaField::_jisha_ad);
    // A finger may be lifted away from the scenery, so steering also ends on a release or roll-out
    // anywhere on the host's screen.
    if (rt::DisplayObject* screen = hostDisplay()) {
        on(*screen, rt::Event::MOUSE_UP, &CharaField::_haikei_tapUp);
        on(*screen, rt::Event::ROLL_OUT, &CharaField::_haikei_tapUp);
    }
    // The steering finger's height: every move that reaches the stage.
    screenMoveHandle_.remove();
    // The stage position is converted to the field's own coordinates, because steerParty compares
    // it with CH_STD_Y.
    screenMoveHandle_ = parentMC->fieldStage().addEventListener(rt::Event::MOUSE_MOVE, [this](rt::Event& e) {
        feverFingerY_ = globalToLocal({e.stageX, e.stageY}).y;
    });
}

// A player with some gold sees one of the in-house ads now and then.
void CharaField::pickJishaAd() {
    jisha_ad->visible = false;
    const double money = parentMC ? parentMC->getMoney() : 0;
    // The number of the ad also selects its picture. Frames count from 1, so ad 0 is on frame 1.
    if (money > 50000 && MyUtil::xGetRandom(0, 4) == 0) {
        jishaAdNo = MyUtil::xGetRandom(0, 4);
        jisha_ad->gotoAndStop(jishaAdNo + 1);
        jisha_ad->visible = true;
    }
}

// Takes the field out of play. Without listeners and with started_ cleared, neither touches nor
// play_loop act on it until the next _start.
void CharaField::_remove() {
    ch->_remove();
    for (auto& h : handles_) h.remove();
    handles_.clear();
    screenMoveHandle_.remove();
    tap_mc->gotoAndStop(1);
    if (tap_mc->parent() == this) removeChild(tap_mc);
    started_ = false;
}

// Advances one frame. feverStep runs before the heroes move, so hits are scored with the hero
// positions of the frame before.
void CharaField::play_loop() {
    if (!started_) return;
    for (auto& n : numEffArray) n->play_loop();
    for (auto& n : feverNumEffArray) n->play_loop();
    for (auto& c : coinArray) c->play_loop();
    // The hero and the pot rest while the fever stage is up.
    if (feverDispStat < 2) advanceHeroAndPot();
    // Comes after advanceHeroAndPot, so a held press can strike a fresh pot in the very frame it
    // appears.
    if (feverDispStat < 2) advanceHold();
    murabito->play_loop();
    advanceWazaItem();
    advanceWazaGauge();
    feverStep();
    if (feverDispStat >= 2 && feverDispStat <= 5) {
        for (auto& y : yushaArray) y->play_loop();
        // The heroes change height as they move, so their order by y is restored after each
        // frame's movement.
        sortYusha();
    }
    // The rumble: the field trembles by a pixel around its place.
    if (jinariFlg == 1 && parentMC) {
        // The offset is taken from the saved x and the host's y, not from the current position, so
        // the trembling cannot add up to a drift.
        x = jinariX + MyUtil::xGetRandom(-1, 1);
        y = parentMC->getStdY() + MyUtil::xGetRandom(-1, 1);
    }
}

// A broken pot stays down a few frames; then a fresh one appears.
void CharaField::advanceHeroAndPot() {
    ch->play_loop();
    // mainUrnoStat is 0 when a pot is due, 1 while it stands and 2 while it is broken. After a
    // break, MAIN_URNO_DISP_CNT_MAX frames are counted, the next one sets 0 and the one after that
    // shows the new pot. With a maximum of 10 it returns on the 12th frame.
    if (mainUrnoStat == 0) {
        mainUrnoMC->gotoAndPlay(1);
        mainUrnoStat = 1;
        setMainUrno();
    } else if (mainUrnoStat == 2) {
        if (mainUrnoDispCnt < MAIN_URNO_DISP_CNT_MAX) {
            ++mainUrnoDispCnt;
        } else {
            mainUrnoDispCnt = 0;
            mainUrnoStat = 0;
        }
    }
}

// A dropped item that nobody picks up goes away after a while.
void CharaField::advanceWazaItem() {
    if (wazaItemStat == 1) {
        wazaItem->play_loop();
        if (wazaItemDispCnt < WAZAITEM_DISP_CNT_MAX) {
            ++wazaItemDispCnt;
        } else {
            wazaItemDispCnt = 0;
            wazaItemStat = 0;
            wazaItem->_del();
        }
    }
}

// The special move's gauge runs down; at empty the move ends.
void CharaField::advanceWazaGauge() {
    if (wazaFlg == 1) {
        if (wazaTimeCnt > 0) {
            --wazaTimeCnt;
            // The bar's width follows the share of time left: half the time gives half of
            // WAZA_GAUGE_WIDTH_MAX.
            wazaGaugeWidth = rt::toInt32(static_cast<double>(wazaTimeCnt) / WAZA_TIME_MAX * WAZA_GAUGE_WIDTH_MAX);
            if (auto bar = waza_gauge->getChildByName("_in")) FieldArt::setWidth(*bar, wazaGaugeWidth);
        } else {
            wazaFlg = 0;
            wazaTimeCnt = WAZA_TIME_MAX;
            endWaza();
        }
    }
}

void CharaField::sortYusha() {
    DepthSort::sortY(yushaArray, *this);
}

// ---------------------------------------------------------------- pot ----

void CharaField::setMainUrno() {
    // The content is fixed when a pot appears, and setDamageUrno takes the gold it pays out from
    // it.
    coinInUrno = coinInUrnoArray[static_cast<size_t>(mainUrnoLv)];
}

// Starts a press, which counts only while a pot stands. Clearing holdCnt_ makes the held strikes
// count their time from this blow.
void CharaField::_tap_mc_down(rt::Event&) {
    if (mainUrnoStat != 1) return;
    if (parentMC) parentMC->playSE(wazaFlg == 0 ? wazaSoundArray[0] : wazaSoundArray[static_cast<size_t>(wazaTypeNo)]);
    if (parentMC) parentMC->mainTap();
    tapFlg = 1;
    holdCnt_ = 0;
    tap_mc->scaleX = tap_mc->scaleY = 0.96;
    attackUrno();
}

// A held strike: what a fresh press does, the pose of the press kept.
void CharaField::strike() {
    // Leaves tapFlg, holdCnt_ and the scale alone: advanceHold is still counting and needs the
    // rest of its count.
    if (parentMC) parentMC->playSE(wazaFlg == 0 ? wazaSoundArray[0] : wazaSoundArray[static_cast<size_t>(wazaTypeNo)]);
    if (parentMC) parentMC->mainTap();
    attackUrno();
}

constexpr int32_t kFramesPerSec = 24;

// While the press stays on the pot: a strike every fifth of a second (a
// frame counts 5/24 of the way), waiting while the pot is down.
void CharaField::advanceHold() {
    // The count pauses, and is not cleared, while the pot is down, so holding on carries over to
    // the next pot.
    if (tapFlg != 1 || mainUrnoStat != 1 || !tap_mc->visible) return;
    holdCnt_ += HOLD_STRIKES_PER_SEC;
    if (holdCnt_ < kFramesPerSec) return;
    // Only 24 is taken off, so the rest is kept. Adding 5 per frame reaches 25 on frame 5 and
    // leaves 1; over 24 frames that gives strikes on frames 5, 10, 15, 20 and 24, exactly five.
    holdCnt_ -= kFramesPerSec;
    strike();
}

void CharaField::_tap_mc_up(rt::Event&) {
    // Roll-outs arrive here too, also without a press, and those must change nothing.
    if (tapFlg != 1) return;
    tap_mc->scaleX = tap_mc->scaleY = 1;
    tapFlg = 0;
}

void CharaField::_tap_mc_out(rt::Event& e) {
    _tap_mc_up(e);
}

// Draws the damage of one blow and shows the matching pose. A plain strike draws from damageArray;
// during a special move wazaLv picks the table, and level 3 takes all hit points at once.
void CharaField::attackUrno() {
    int32_t damage = 0;
    if (wazaFlg == 0) {
        damage = damageArray[static_cast<size_t>(MyUtil::xGetRandom(0, 10))];
    } else {
        switch (wazaLv) {
            case 1:
                damage = wazaDamageArray[static_cast<size_t>(MyUtil::xGetRandom(0, 7))];
                break;
            case 2:
                damage = wazaDamageArray2[static_cast<size_t>(MyUtil::xGetRandom(0, 3))];
                break;
            case 3:
                damage = MAIN_URNO_HP_MAX;
                break;
            default:
                damage = 0;
                break;
        }
    }
    // A critical hit is a full-damage blow on an untouched pot. This has to be tested before
    // setDamageUrno, which changes the hit points and refills them when the pot breaks.
    if (mainUrnoHp == MAIN_URNO_HP_MAX && damage == MAIN_URNO_HP_MAX) {
        ch->setAttack(wazaTypeNo, 1);
        critical_eff->gotoAndPlay(2);
    } else {
        ch->setAttack(wazaTypeNo, 0);
    }
    setDamageUrno(damage);
}

// Applies a blow and pays for it. A blow that leaves the pot standing pays half its share of the
// content, and the breaking one pays all that remains. A pot of 40 gold that loses half its hit
// points pays 40 * 0.5 / 2 = 10, and the next blow, if it breaks the pot, pays 30. In one blow it
// pays 40.
void CharaField::setDamageUrno(int32_t damagePoint) {
    const int32_t applied = std::min(damagePoint, mainUrnoHp);
    mainUrnoHp -= applied;
    // Damage runs over frames 7 to 13: full hit points give 6 and so frame 7, half give 9 and so
    // frame 10, none give 12 and so frame 13.
    const int32_t f = rt::toInt32(6 + (1 - static_cast<double>(mainUrnoHp) / MAIN_URNO_HP_MAX) * 6);
    mainUrnoMC->gotoAndStop(f + 1);
    const size_t lv = static_cast<size_t>(mainUrnoLv);
    const int32_t posX = rt::toInt32(tap_mc->x), posY = rt::toInt32(tap_mc->y - 50);
    if (mainUrnoHp == 0) {
        for (auto& h : hahenEffect) {
            if (!h->_isActive()) {
                h->_set();
                break;
            }
        }
        if (parentMC) parentMC->playSE("crashSoundvol100");
        mainUrnoMC->gotoAndStop(13);
        // The hit points are refilled at once for the next pot. mainUrnoStat 2 keeps blows off
        // until that pot is up.
        mainUrnoHp = MAIN_URNO_HP_MAX;
        mainUrnoStat = 2;
        const int32_t g = coinInUrno;
        setNumEffect(posX, posY, g);
        // The number of coins is rounded up: 30 gold at 8 per coin gives 3.75, so 4 coins.
        setCoinEffect(rt::toInt32(std::ceil(static_cast<double>(g) / dispCoinTanka[lv])), g);
        coinInUrno = 0;
        const bool drawn = MyUtil::xGetRandom(1, 25) == 1;
        // An item drops only when none is out and no special move is running. A lucky draw at
        // another time is lost, not saved for later.
        if (drawn && wazaItemStat == 0 && !wazaItem->_isActive() && wazaFlg == 0) setWazaItem();
    } else {
        const int32_t g = rt::toInt32(coinInUrnoArray[lv] * ((static_cast<double>(applied) / MAIN_URNO_HP_MAX) / 2));
        if (g > 0) {
            setNumEffect(posX, posY, g);
            setCoinEffect(rt::toInt32(std::ceil(static_cast<double>(g) / dispCoinTanka[lv])), g);
        }
        coinInUrno -= g;
    }
}

// Spreads an amount over coins from the pool. Each coin only carries its share here; the gold
// reaches the host in pickCoin.
void CharaField::setCoinEffect(int32_t coinNum, double totalCoinPrice) {
    coinNum = std::min(coinNum, COIN_NUM_MAX);
    if (coinNum <= 0) return;
    // The price is split after the cap, so fewer coins are worth more each: 30 gold on 4 coins is
    // 7.5 apiece. The test above also keeps this from dividing by zero.
    const double price = totalCoinPrice / coinNum;
    if (parentMC) parentMC->playSE("coinSound1vol70");
    size_t next = 0;
    for (int32_t i = 0; i < coinNum; ++i) {
        while (next < coinArray.size() && coinArray[next]->_isActive()) ++next;
        if (next >= coinArray.size()) break;  // a full pool drops the rest
        auto& c = coinArray[next];
        c->x = tap_mc->x;
        c->y = tap_mc->y;
        c->_set(price);
    }
}

// Credits one coin twice over: to the player's money and to the host's separate count of money
// made by tapping.
void CharaField::pickCoin(double price) {
    if (!parentMC) return;
    parentMC->playSE("coinSound2vol30");
    parentMC->addMoney(price);
    parentMC->addTapMakeMoney(price);
}

// When all number effects are busy, the number is simply not shown. The gold does not depend on
// it.
void CharaField::setNumEffect(int32_t posX, int32_t posY, int32_t num) {
    for (auto& n : numEffArray) {
        if (!n->_isActive()) {
            n->_set(posX, posY, num);
            return;
        }
    }
}

// -------------------------------------------------------- special move ----

void CharaField::setWazaItem() {
    const double money = parentMC ? parentMC->getMoney() : 0;
    // The draw starts at 1 because type 0 stands for the plain strike.
    const int32_t type = MyUtil::xGetRandom(1, wazaTypeMaxForMoney(money));
    wazaItemStat = 1;
    wazaItemDispCnt = 0;
    wazaItem->x = tap_mc->x;
    wazaItem->y = tap_mc->y;
    wazaItem->_set(type);
}

// Picking up the item starts its move. typeNo is read after _del, so _del has to leave it
// unchanged.
void CharaField::_wazaItem(rt::Event&) {
    if (!wazaItem->_isActive()) return;
    wazaItemDispCnt = 0;
    wazaItemStat = 0;
    wazaItem->_del();
    wazaFlg = 1;
    if (parentMC) parentMC->playSE("powerUpSound");
    // The type indexes both the sound table and the level table, hence the clamp.
    wazaTypeNo = std::clamp(wazaItem->typeNo, 0, WAZA_TYPE_NUM - 1);
    startWaza();
}

void CharaField::startWaza() {
    wazaTimeCnt = WAZA_TIME_MAX;
    waza_gauge->visible = true;
    // This level decides in attackUrno which damage table the blows draw from.
    wazaLv = wazaTypeLvArray[static_cast<size_t>(wazaTypeNo)];
}

// Sets the type and level back to 0 and refills the time for the next move. It is called both when
// the gauge runs out and when a fever starts.
void CharaField::endWaza() {
    wazaTimeCnt = WAZA_TIME_MAX;
    waza_gauge->visible = false;
    wazaTypeNo = 0;
    wazaLv = 0;
    wazaItemDispCnt = 0;
}

void CharaField::_jisha_ad(rt::Event&) {
    if (parentMC) parentMC->openCrossPromotion(jishaAdNo);
    // Once opened, the ad stays hidden until _start picks again.
    jisha_ad->visible = false;
}

// ---------------------------------------------------------- fever flow ----

void CharaField::setFeverTime() {
    feverDispStat = 1;
    fever_btn->visible = true;
    feverYokoku_board->visible = false;
    if (auto in = FieldArt::clipChild(limit_board.get(), "_in")) in->gotoAndStop(1);
    feverUrnoNumArray.fill(0);
}

// The button only asks the host. The field itself changes state in startFeverTime.
void CharaField::_fever_btn(rt::Event&) {
    if (feverDispStat == 1 && parentMC) parentMC->startFeverTime();
}

// Switches from the pot to the fever stage. The figure must be placed before formUpParty, which
// lines the heroes up on its height.
void CharaField::startFeverTime() {
    feverDispStat = 2;
    feverDispCnt = 0;
    clearForFeverStage();
    bringOnFeverFigure();
    scrollY = 0;
    endWaza();
    startJinariEffect();
    formUpParty();
}

// The pot, the offer, the in-house ad and the hero leave; the countdown starts at 30.
void CharaField::clearForFeverStage() {
    tap_mc->gotoAndPlay(2);
    tap_mc->visible = false;
    fever_btn->visible = false;
    limit_board->gotoAndPlay(2);
    setLimitText("30");
    jisha_ad->visible = false;
    ch->visible = false;
}

// The fever figure takes the hero's place, turned towards the party.
void CharaField::bringOnFeverFigure() {
    fever_ch->x = ch->x;
    fever_ch->y = ch->y;
    // Turns the figure by negating its scale. feverStep negates it again when the entrance ends,
    // so the two must stay paired or the next fever begins mirrored.
    fever_ch->scaleX = -fever_ch->scaleX;
    fever_ch->visible = true;
}

// The party forms up behind the figure.
void CharaField::formUpParty() {
    // With the figure at y 300, hero 7 is placed at 300 - 80 = 220.
    const double baseY = fever_ch->y;
    for (size_t i = 0; i < yushaArray.size(); ++i) {
        auto& h = yushaArray[i];
        h->x = kYushaX[i];
        h->y = baseY + kYushaDY[i];
        h->_set();
    }
}

// Ends play but leaves the stage up while the figure and the heroes leave. endFeverTime2 then
// brings the pot back.
void CharaField::endFeverTime() {
    feverDispStat = 5;
    feverDispCnt = 0;
    limit_board->gotoAndPlay(limit_board->currentFrame() + 1);
    // Cleared here because _haikei_tapUp ignores releases outside state 4, so a finger still down
    // would otherwise count as held in the next fever.
    feverTapFlg = 0;
    endJinariEffect();
    for (auto& h : yushaArray) h->endGame();
}

void CharaField::endFeverTime2() {
    feverDispStat = 0;
    resetFeverStage();
    // The tap target's own timeline must not bring its placeholder back.
    while (auto in = tap_mc->getChildByName("_in")) tap_mc->removeChild(in);
    tap_mc->visible = true;
    feverYokoku_board->visible = true;
    ch->visible = true;
}

// Undoes what scrolling did to the scenery and the figure, using the places noted in the
// constructor, and frees the pots and numbers that are still active. The heroes are placed anew by
// formUpParty at the next start.
void CharaField::resetFeverStage() {
    murabito->x = MURABITO_STD_X;
    murabito->y = MURABITO_STD_Y;
    desk_mc->x = DESK_STD_X;
    desk_mc->y = DESK_STD_Y;
    mat_mc->x = MAT_STD_X;
    mat_mc->y = MAT_STD_Y;
    fever_ch->x = CH_STD_X;
    fever_ch->y = CH_STD_Y;
    for (auto& u : urnoArray) u->_del();
    for (auto& n : feverNumEffArray) n->_del();
    haikei->_reset();
    fever_ch->visible = false;
    feverUrnoNumArray.fill(0);
}

void CharaField::dispFeverLimit(int32_t feverLimit) {
    // The last three seconds use the board's second frame: 4 still shows frame 1, 3 shows frame 2.
    if (auto in = FieldArt::clipChild(limit_board.get(), "_in")) in->gotoAndStop(feverLimit <= 3 ? 2 : 1);
    setLimitText(std::to_string(feverLimit));
}

void CharaField::setLimitText(const std::string& text) {
    // The text belongs inside the board's _in; older art keeps it beside it.
    if (FieldArt::path(limit_board.get(), "_in.time_text"))
        FieldArt::setText(limit_board.get(), "_in.time_text", text);
    else
        FieldArt::setText(limit_board.get(), "time_text", text);
}

void CharaField::startJinariEffect() {
    jinariFlg = 1;
    // Saved before the first tremble, since play_loop overwrites x from then on. endJinariEffect
    // puts this value back.
    jinariX = x;
    if (parentMC) parentMC->setJinariSound(1);
}

void CharaField::endJinariEffect() {
    jinariFlg = 0;
    if (parentMC) {
        x = jinariX;
        y = parentMC->getStdY();
        parentMC->setJinariSound(0);
    }
}

void CharaField::setFeverYokokuText(const std::string& text) {
    FieldArt::setText(feverYokoku_board.get(), "_in.time_text", text);
}

void CharaField::dispFeverMoney(const std::string& text) {
    feverMoney_eff->gotoAndPlay(2);
    FieldArt::setText(feverMoney_eff.get(), "_in.money_text", text);
}

// --------------------------------------------------------- fever stage ----

void CharaField::feverStep() {
    // States 4 and 5 have no exit here; they last until endFeverTime and endFeverTime2 are called.
    // State 3 lasts a single frame, in which the heroes are started.
    switch (feverDispStat) {
        case 2:
            if (feverDispCnt < FEVER_DISP_CNT_MAX) {
                ++feverDispCnt;
            } else {
                feverDispCnt = 0;
                feverDispStat = 3;
                fever_ch->scaleX = -fever_ch->scaleX;  // faces the stage again
            }
            break;
        case 3:
            feverDispStat = 4;
            for (auto& h : yushaArray) h->startGame();
            break;
        case 4:
            feverPlayStep();
            break;
        case 5:
            if (fever_ch->x < kFeverChOutX) fever_ch->x += SCROLL_X_SPEED;
            break;
        default:
            break;
    }
}

// The stage is scrolled and steered before the hits are scored, so pots are tested where they
// stand at the end of this step.
void CharaField::feverPlayStep() {
    sendPotWaves();
    showPotsInBand();
    scrollStageLeft();
    steerParty();
    scoreHits();
}

void CharaField::sendPotWaves() {
    // Counts up to URNO_SET_CNT_MAX and sends a wave on the frame after, so waves are one frame
    // further apart than that number.
    if (urnoSetCnt < URNO_SET_CNT_MAX) {
        ++urnoSetCnt;
    } else {
        urnoSetCnt = 0;
        for (int32_t i = 0; i < URNO_SET_Y_NUM; ++i) {
            // Each lane is drawn for separately, so a wave may have gaps or be empty.
            if (MyUtil::xGetRandom(0, 1) != 0) continue;
            const int32_t r = MyUtil::xGetRandom(1, 100);
            // The shares are added up and compared with a draw from 1 to 100, and kind 3 gets what
            // they leave. With shares of 50, 30 and 15, a draw of 85 is above 80 but not above 95
            // and gives kind 2.
            int32_t kind = 3;
            if (r <= URNO_TYPE_0_PER)
                kind = 0;
            else if (r <= URNO_TYPE_0_PER + URNO_TYPE_1_PER)
                kind = 1;
            else if (r <= URNO_TYPE_0_PER + URNO_TYPE_1_PER + URNO_TYPE_2_PER)
                kind = 2;
            // Adding scrollY lines new pots up with those already shifted by moveStageY: lane 2 at
            // scrollY 30 gives 140 + 30 + 200 = 370.
            setFeverUrno(kind, 620, rt::toInt32(i * 70.0 + scrollY + 200));
        }
    }
}

void CharaField::showPotsInBand() {
    // This changes only what is drawn. A pot outside the band stays active, keeps moving and can
    // come back into view.
    for (auto& u : urnoArray)
        if (u->_isActive()) u->visible = u->y >= 45 && u->y <= 535;
}

void CharaField::scrollStageLeft() {
    haikei->scrollX(-SCROLL_X_SPEED);
    if (murabito->x > kSceneryOutX) murabito->x -= SCROLL_X_SPEED;
    if (desk_mc->x > kSceneryOutX) desk_mc->x -= SCROLL_X_SPEED;
    if (mat_mc->x > kSceneryOutX) mat_mc->x -= SCROLL_X_SPEED;
    for (auto& u : urnoArray) {
        if (!u->_isActive()) continue;
        u->x -= SCROLL_X_SPEED;
        // Frees the pot for a later wave; the pool is limited, and setFeverUrno uses idle pots
        // only.
        if (u->x < 0) u->_del();
    }
    for (auto& n : feverNumEffArray)
        if (n->_isActive()) n->x -= SCROLL_X_SPEED;
}

// The held finger above or below the figure's height turns the party and moves the stage.
void CharaField::steerParty() {
    // The heroes are told only when the direction changes, while the stage moves on every held
    // frame. A finger exactly at the figure's height keeps the last direction.
    if (feverTapFlg == 1) {
        if (feverFingerY_ > CH_STD_Y) {
            if (feverMoveMukiFlg != -1) {
                for (auto& h : yushaArray) h->moveDown();
                feverMoveMukiFlg = -1;
            }
        } else if (feverFingerY_ < CH_STD_Y) {
            if (feverMoveMukiFlg != 1) {
                for (auto& h : yushaArray) h->moveUp();
                feverMoveMukiFlg = 1;
            }
        }
        // The party keeps its place and the stage moves the other way, so heading down lowers
        // scrollY. The limit is tested before the step, so the last step may pass it by less than
        // one SCROLL_Y_SPEED.
        if (feverMoveMukiFlg == -1 && scrollY > SCROLL_Y_MIN)
            moveStageY(-SCROLL_Y_SPEED);
        else if (feverMoveMukiFlg == 1 && scrollY < SCROLL_Y_MAX)
            moveStageY(SCROLL_Y_SPEED);
    }
}

// Every entry that overlaps a whole pot scores it.
void CharaField::scoreHits() {
    for (auto& u : urnoArray) {
        // The state is read once per pot, before the entries are tried. A pot touched by two
        // heroes in the same frame therefore counts twice.
        if (u->stat != 1) continue;
        for (rt::DisplayObject* e : hitTestArray) {
            // Pots, heroes and the figure are all children of the field, so their positions
            // compare directly. Centres 43 apart on both axes overlap, 44 apart do not.
            if (u->x - kFeverHitHalf < e->x + kFeverHitHalf && e->x - kFeverHitHalf < u->x + kFeverHitHalf &&
                u->y - kFeverHitHalf < e->y + kFeverHitHalf && e->y - kFeverHitHalf < u->y + kFeverHitHalf) {
                const int32_t k = u->getType();
                // The kind indexes the counts, the points and the sounds, so it is held within all
                // three tables.
                const size_t ks = static_cast<size_t>(std::clamp(k, 0, URNO_TYPE_NUM - 1));
                feverUrnoNumArray[ks] += 1;
                setFeverNumEffect(rt::toInt32(u->x), rt::toInt32(u->y), urnoTypePointArray[ks]);
                u->_crash();
                if (parentMC) {
                    parentMC->playSE("crashSoundvol70");
                    for (const char* s : kFeverCrashSounds[ks]) parentMC->playSE(s);
                }
            }
        }
    }
}

// Moves pots, numbers and scenery by the same step as scrollY, so that they keep their places
// relative to each other. The scenery is left alone once it has slid out on the left.
void CharaField::moveStageY(int32_t dy) {
    scrollY += dy;
    haikei->scrollY(dy);
    if (murabito->x > kSceneryOutX) {
        murabito->y += dy;
        desk_mc->y += dy;
        mat_mc->y += dy;
    }
    for (auto& u : urnoArray)
        if (u->_isActive()) u->y += dy;
    for (auto& n : feverNumEffArray)
        if (n->_isActive()) n->y += dy;
}

// Wakes the first idle pot at the given place. With none idle, the pot is left out of the wave.
void CharaField::setFeverUrno(int32_t typeNo, int32_t posX, int32_t posY) {
    for (auto& u : urnoArray) {
        if (!u->_isActive()) {
            u->x = posX;
            u->y = posY;
            u->_set(typeNo);
            return;
        }
    }
}

// Unlike setNumEffect, a full pool takes over an effect in use: the leftmost one with x below 640,
// which is closest to sliding out. If there is none, the number is not shown.
void CharaField::setFeverNumEffect(int32_t posX, int32_t posY, int32_t num) {
    FeverNumEffect* leftmost = nullptr;
    for (auto& n : feverNumEffArray) {
        if (!n->_isActive()) {
            n->_set(posX, posY, num);
            return;
        }
        if (n->x < 640 && (!leftmost || n->x < leftmost->x)) leftmost = n.get();
    }
    if (leftmost) leftmost->_set(posX, posY, num);
}

void CharaField::_haikei_tapDown(rt::Event& e) {
    if (feverDispStat != 4) return;
    feverTapFlg = 1;
    // Taken from the press itself, because a finger that has not moved yet sends no move event and
    // the old height would steer the party.
    feverFingerY_ = globalToLocal({e.stageX, e.stageY}).y;
}

void CharaField::_haikei_tapUp(rt::Event&) {
    if (feverDispStat != 4) return;
    feverTapFlg = 0;
}

nlohmann::json CharaField::fields() const {
    // Not printed: the display objects, parent and listener handles: the picture shows them; jinariX, feverFingerY_
    // and started_ are left out so recorded outputs stay as they are; holdCnt_ (frames of a press held on the pot)
    // likewise.
    URNO_NOT_PRINTED(jinariX, tap_mc, ch, critical_eff, waza_gauge, jisha_ad, murabito, desk_mc, mat_mc, haikei,
                     waku_line, fever_btn, feverYokoku_board, limit_board, feverMoney_eff, fever_ch, mainUrnoMC,
                     hahenEffect, wazaItem, coinArray, numEffArray, urnoBDArray, urnoBDArray2, urnoArray, yushaArray,
                     hitTestArray, feverNumEffArray, parentMC, feverFingerY_, handles_, screenMoveHandle_, started_,
                     holdCnt_);
    // Recorded outputs hold these values, so adding or dropping an entry changes them.
    return URNO_FIELDS(MAIN_URNO_HP_MAX, MAIN_URNO_LV_MAX, coinInUrnoArray, dispCoinTanka, mainUrnoLv, mainUrnoStat,
                       mainUrnoDispCnt, mainUrnoHp, coinInUrno, tapFlg, wazaItemStat, wazaItemDispCnt, wazaFlg,
                       wazaTypeNo, wazaLv, wazaTimeCnt, wazaGaugeWidth, jishaAdNo, feverDispStat, feverDispCnt,
                       jinariFlg, scrollY, feverTapFlg, feverMoveMukiFlg, urnoSetCnt, urnoTypePointArray,
                       feverUrnoNumArray, MURABITO_STD_X, MURABITO_STD_Y, DESK_STD_X, DESK_STD_Y, MAT_STD_X, MAT_STD_Y,
                       CH_STD_X, CH_STD_Y);
}

}  // namespace urno
