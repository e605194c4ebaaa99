/*
 * Builds one row of the game screen with its background, devices, heroes, coins and gate, and
 * steps it every frame once it is open. A level comes in through setFloorLv, which sets out the
 * devices, and the number of devices decides how many heroes appear. breakSouchi handles a smashed
 * device with its sounds and a coin from a fixed pool. While openedFlg is 0 the row keeps its
 * level and devices, but shows no heroes and does not move.
 */
#include "game/Floor.h"

#include <algorithm>

#include "core/GamePro.h"
#include "core/MyUtil.h"
#include "game/CoinEffect.h"
#include "game/DepthSort.h"
#include "game/FieldArt.h"
#include "game/FloorYushaMC.h"
#include "game/GameScene.h"
#include "game/Layout.h"
#include "game/Souchi.h"
#include "game/TextFit.h"
#include "runtime/base/Num.h"
#include "runtime/display/Fields.h"

namespace urno {

// Fills column by column, each from the bottom row up. With three rows, device 4 lands in column
// 1, row 1, and so shifts 20 to the left.
Floor::Pos Floor::souchiPos(int32_t k) {
    int32_t c = k / SOUCHI_Y_NUM;
    int32_t r = (SOUCHI_Y_NUM - 1) - k % SOUCHI_Y_NUM;
    int32_t x = SOUCHI_STD_X + KANKAKU_WIDTH * c;
    if (r == 1) x -= 20;  // the middle row is staggered
    return {x, SOUCHI_STD_Y + KANKAKU_HEIGHT * r};
}

// One hero for every five devices begun: 5 devices give 1.8, cut to 1, and 6 give 2. For 0 the
// result is 0.8, cut to 0, where integer division would have given 1.
int32_t Floor::yushaNumFor(int32_t n) {
    // (n - 1) / 5 + 1 in the game's Numbers, cut at the end: no device, no hero.
    return std::min(YUSHA_NUM, rt::toInt32((n - 1) / 5.0 + 1));
}

const char* Floor::smashSound(int32_t floor) {
    switch (floor) {
        case 3:
            return "coinSound3vol30";
        case 4:
            return "coinSound2vol30";
        case 7:
            return "coinSound4vol70";
        case 8:
            return "crashSound7vol70";
        case 9:
            return "crashSound6vol70";
        case 10:
            return "crashSound5vol30";
        default:
            return "crashSound1vol30";
    }
}

Floor::Floor(const rt::Symbols& symbols, GameScene* parentMC, int32_t number)
    : rt::MovieClip(symbols), myNumber(number), parentMC_(parentMC) {
    layout::bind(*this, "Floor");
    // The row is pure display: its tap area sits above it.
    mouseEnabled = false;
    mouseChildren = false;
    num_text = layout::child<rt::TextField>(*this, "num_text");
    info_text1 = layout::child<rt::TextField>(*this, "info_text1");
    info_text2 = layout::child<rt::TextField>(*this, "info_text2");
    info_bar = layout::child<rt::DisplayObject>(*this, "info_bar");
    info_bar2 = layout::child<rt::DisplayObject>(*this, "info_bar2");
    num_text->setText(std::to_string(myNumber + 1));
    if (parentMC_) openAnimeBDArray = parentMC_->openAnimeBDArray;

    // The order counts: addHeroes takes its devices out of souchiArray, and each later child is
    // drawn over the earlier ones.
    addBackground();
    addDevices();
    addHeroes();
    // Devices and heroes are sorted by depth together, every frame.
    for (auto& s : souchiArray) sortArray.push_back(s.get());
    // sortArray holds plain pointers, kept alive by souchiArray and yushaArray, so neither may be
    // rebuilt without refilling it.
    for (auto& h : yushaArray) sortArray.push_back(h.get());
    addCoinPool();
    addGateAndInfo();
    reloadInfo();
}

void Floor::addBackground() {
    haikeiBM = std::make_shared<rt::Bitmap>(layout::picture(symbols(), "IMG_FloorHaikei" + std::to_string(myNumber)));
    haikeiBM->name = "haikeiBM";
    haikeiBM->x = -100;
    addChild(haikeiBM);
}

void Floor::addDevices() {
    std::vector<std::shared_ptr<rt::BitmapData>> pics;
    // Pictures are numbered from 0 without a gap, as the first missing one ends the list.
    for (int k = 0;; ++k) {
        auto bd = layout::picture(symbols(), "IMG_Souchi" + std::to_string(myNumber) + "_" + std::to_string(k));
        if (!bd) break;
        pics.push_back(std::move(bd));
    }

    // From the last device to the first.
    souchiArray.resize(SOUCHI_NUM);
    // Children added later are drawn in front, so device 0 starts out foremost until the first
    // depth sort.
    for (int32_t k = SOUCHI_NUM - 1; k >= 0; --k) {
        auto s = std::make_shared<Souchi>(symbols(), this, k, pics);
        s->name = "souchiArray" + std::to_string(k);
        Pos p = souchiPos(k);
        s->x = p.x;
        s->y = p.y;
        addChild(s);
        souchiArray[static_cast<size_t>(k)] = s;
    }
}

// Heroes 0..3 look after five devices each, hero 4 after the last seven.
void Floor::addHeroes() {
    FieldArt::addPool(*this, yushaArray, YUSHA_NUM, "yushaArray", [&](int32_t i) {
        // Hero 1 gets devices 5 to 9 and hero 4 gets 20 up to the last. The + 1 below is there
        // because the end of an iterator range is not included.
        int32_t first = 5 * i, last = i < YUSHA_NUM - 1 ? 5 * i + 4 : SOUCHI_NUM - 1;
        std::vector<std::shared_ptr<Souchi>> beat(souchiArray.begin() + first, souchiArray.begin() + last + 1);
        return std::make_shared<FloorYushaMC>(symbols(), this, i, std::move(beat));
    });
}

void Floor::addCoinPool() {
    std::shared_ptr<rt::BitmapData> coin = parentMC_ ? parentMC_->coinBD : nullptr;
    FieldArt::addPool(*this, coinEffArray, COIN_EFF_NUM, "coinEffArray", [&](int32_t i) {
        auto c = std::make_shared<CoinEffect>(symbols(), this, i, coin);
        // Idle coins wait off the stage until setCoinEffect places them.
        c->x = 5000;
        return c;
    });
}

// The info lines stand over the devices, the closed gate over them, and the
// floor number over everything.
void Floor::addGateAndInfo() {
    for (auto& o : {info_bar, info_bar2, rt::DisplayObjectPtr(info_text1), rt::DisplayObjectPtr(info_text2)})
        layout::raise(*this, o);
    closedBM = std::make_shared<rt::Bitmap>(openAnimeBDArray.empty() ? nullptr : openAnimeBDArray[0]);
    closedBM->name = "closedBM";
    closedBM->x = -100;
    addChild(closedBM);
    layout::raise(*this, num_text);
}

Floor::~Floor() = default;

// Opens the row at once, without the gate's animation or sound. Like firstOpen it does not bring
// out the heroes; that takes a dispYusha call afterwards.
void Floor::_open() {
    closedBM->visible = false;
    openedFlg = 1;
}

void Floor::firstOpen() {
    // The first change of picture comes on the second frame the row is advanced.
    openAnimeCnt = OPEN_ANIME_CNT_MAX - 1;
    openAnimeFlg = 1;
    closedBMCnt = 0;
    if (parentMC_) parentMC_->playSE("openSound");
    // Set already while the gate is still opening, because play_loop skips closed rows and would
    // never advance the animation.
    openedFlg = 1;
}

// The level itself has no upper cap and is shown in full by reloadInfo; only the number of devices
// stops at SOUCHI_NUM.
void Floor::setFloorLv(int32_t lv) {
    floorLv = std::max(lv, 0);
    dispSouchi();
}

void Floor::dispSouchi() {
    dispSouchiNum = std::min(floorLv, SOUCHI_NUM);
    for (int32_t k = 0; k < dispSouchiNum; ++k) souchiArray[static_cast<size_t>(k)]->_set();
    dispYusha();
    reloadInfo();
}

void Floor::reloadInfo() {
    fitText(info_text1, GamePro::getFloorNameShort(myNumber) + ":" + MyUtil::koText(floorLv));
    double rate = 0;
    // Without a parent, or for a row outside the table, the rate reads as 0.
    if (parentMC_ && myNumber >= 0 && myNumber < GamePro::FLOOR_NUM_MAX)
        rate = parentMC_->floorMpsArray[static_cast<size_t>(myNumber)];
    fitText(info_text2, MyUtil::mpsText(rate));
}

void Floor::dispYusha() {
    if (openedFlg == 0) return;
    int32_t n = yushaNumFor(dispSouchiNum);
    for (int32_t i = 0; i < n; ++i) yushaArray[static_cast<size_t>(i)]->_set();
}

void Floor::kakusuYusha() {
    if (openedFlg == 0) return;
    for (auto& h : yushaArray) h->_del();
}

void Floor::play_loop() {
    if (openedFlg == 0) return;
    // Sorting comes before the moves, so the drawing order follows the positions left by the
    // previous frame.
    DepthSort::sortY(sortArray, *this);
    // Heroes before devices: a smash already counts on the frame it happens.
    for (auto& c : coinEffArray) c->play_loop();
    for (auto& h : yushaArray) h->play_loop();
    for (auto& s : souchiArray) s->play_loop();
    advanceOpenAnime();
}

// The gate's pictures change every few frames until the last is gone.
void Floor::advanceOpenAnime() {
    if (openAnimeFlg == 1) {
        if (openAnimeCnt < OPEN_ANIME_CNT_MAX) {
            ++openAnimeCnt;
        } else {
            // Each picture stays OPEN_ANIME_CNT_MAX + 1 frames. With three pictures the count
            // shows numbers 1 and 2, then at 3 hides the gate and ends the animation.
            openAnimeCnt = 0;
            ++closedBMCnt;
            if (closedBMCnt < static_cast<int32_t>(openAnimeBDArray.size())) {
                closedBM->bitmapData = openAnimeBDArray[static_cast<size_t>(closedBMCnt)];
            } else {
                closedBM->visible = false;
                openAnimeFlg = 0;
            }
        }
    }
}

// Returns true only when a device with stat 1 was broken; a wrong index or any other stat gives
// false, with no sound and no coin.
bool Floor::breakSouchi(int32_t index) {
    if (index < 0 || index >= SOUCHI_NUM) return false;
    Souchi& s = *souchiArray[static_cast<size_t>(index)];
    if (s.stat != 1) return false;
    s._break();
    if (parentMC_) parentMC_->playSE(smashSound(myNumber));
    setCoinEffect(rt::toInt32(s.x), rt::toInt32(s.y));
    if (parentMC_) parentMC_->playSE("coinSound1vol30");
    return true;
}

void Floor::setCoinEffect(int32_t posX, int32_t posY) {
    int32_t i = getCoinEffectIndex();
    // With every coin in use the effect is dropped, and the smash still counts.
    if (i < 0) return;
    auto& c = coinEffArray[static_cast<size_t>(i)];
    c->x = posX;
    c->y = posY;
    c->_set();
}

int32_t Floor::getCoinEffectIndex() const {
    for (size_t i = 0; i < coinEffArray.size(); ++i)
        if (!coinEffArray[i]->_isActive()) return static_cast<int32_t>(i);
    return -1;
}

nlohmann::json Floor::fields() const {
    // Not printed: the display objects, parent and listener handles: the picture shows them.
    URNO_NOT_PRINTED(souchiArray, yushaArray, coinEffArray, sortArray, haikeiBM, closedBM, openAnimeBDArray, num_text,
                     info_text1, info_text2, info_bar, info_bar2, parentMC_);
    return URNO_FIELDS(myNumber, openedFlg, SOUCHI_Y_NUM, SOUCHI_X_NUM, SOUCHI_NUM, KANKAKU_WIDTH, KANKAKU_HEIGHT,
                       SOUCHI_STD_X, SOUCHI_STD_Y, YUSHA_NUM, COIN_EFF_NUM, floorLv, dispSouchiNum, OPEN_ANIME_CNT_MAX,
                       openAnimeFlg, openAnimeCnt, closedBMCnt);
}

}  // namespace urno
