/*
 * Runs the main play screen. The constructor builds the pot field, the floor rows and their tap
 * areas and stacks bars and popups over them; _start hooks the controls and lets play_loop run,
 * and _remove undoes that. The state belongs to Main: the scene changes it through views of Main's
 * arrays and then calls Main's save and recalculation methods. Touches arrive through listeners
 * kept in handles_, the floor popup calls back to buy or close, and feverTime uses the scene as
 * its host to lock scrolling and hide heroes.
 */
#include "game/GameScene.h"

#include <algorithm>

#include "ads/Ad.h"
#include "ads/Appjisha.h"
#include "core/BuildSettings.h"
#include "core/Main.h"
#include "core/MyUtil.h"
#include "core/SaveKeys.h"
#include "game/CharaField.h"
#include "game/FieldArt.h"
#include "game/FieldClasses.h"
#include "game/Floor.h"
#include "game/FloorBtn.h"
#include "game/FloorPop.h"
#include "game/HelpPop.h"
#include "game/InfoBar.h"
#include "game/Layout.h"
#include "game/OpPop.h"
#include "game/SceneSteps.h"
#include "game/TutoPop.h"
#include "game/YScroll.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/base/Num.h"
#include "runtime/display/ClassRegistry.h"
#include "runtime/display/Fields.h"
#include "runtime/display/TextField.h"

namespace urno {

void GameScene::registerScene(rt::ClassRegistry& reg) {
    reg.add<InfoBar>("InfoBar");
    reg.add<FloorPop>("FloorPop");
    reg.add<OpPop>("OpPop");
    reg.add<TutoPop>("TutoPop");
    reg.add<HelpPop>("HelpPop");
    reg.add<FloorBtn>("FloorBtn");
    registerFieldClasses(reg);
}

rt::Stage& GameScene::fieldStage() const {
    return parentMC->runtime().application().stage();
}

// Gives the lowest y the list may scroll to. Content 1500 high on a 960 display gives -540, so the
// last row can just be reached; content shorter than the display gives 0.
int32_t GameScene::computeMinY(int32_t floorNum, int32_t stdY, int32_t displaynHeight) {
    int32_t h = CHARA_FIELD_HEIGHT + FLOOR_HEIGHT * floorNum + MENU_BAR_HEIGHT - stdY;
    return h < displaynHeight ? 0 : -(h - displaynHeight);
}

GameScene::GameScene(int32_t, Main& main)
    : Scene(main.symbols()),
      parentMC(&main),
      displaynHeight(main.displaynHeight),
      displayWidth(main.displayWidth),
      stageHeight(main.stageHeight),
      stageWidth(main.stageWidth),
      stdX(main.stdX),
      stdY(main.stdY),
      floorOpenFlgArray(main.floorOpenFlgArray),
      souchiNumArray(main.souchiNumArray),
      floorMpsArray(main.floorMpsArray),
      mainItemBuyFlgArray(main.mainItemBuyFlgArray) {
    layout::bind(*this, "GameSceneMC");
    chara_field = layout::child<CharaField>(*this, "chara_field");
    info_bar = layout::child<InfoBar>(*this, "info_bar");
    menu_bar = layout::child<rt::MovieClip>(*this, "menu_bar");
    game_btn = layout::child<rt::MovieClip>(*menu_bar, "game_btn");
    shop_btn = layout::child<rt::MovieClip>(*menu_bar, "shop_btn");
    data_btn = layout::child<rt::MovieClip>(*menu_bar, "data_btn");
    // If the menu bar holds a child of the same name, the pointer is switched to that child,
    // whatever its class; otherwise the result of layout::child stays. The same is done below for
    // several of the scene's own children.
    for (auto* b : {&game_btn, &shop_btn, &data_btn})
        if (auto o = menu_bar->getChildByName((*b)->name)) *b = o;
    sound_btn = layout::child<rt::MovieClip>(*this, "sound_btn");
    help_btn = layout::child<rt::MovieClip>(*this, "help_btn");
    if (auto o = getChildByName("help_btn")) help_btn = o;
    floor_pop = layout::child<FloorPop>(*this, "floor_pop");
    result_pop = layout::child<rt::MovieClip>(*this, "result_pop");
    if (auto o = getChildByName("result_pop")) result_pop = o;
    op_pop = layout::child<OpPop>(*this, "op_pop");
    tuto_pop = layout::child<TutoPop>(*this, "tuto_pop");
    help_pop = layout::child<HelpPop>(*this, "help_pop");
    tuto_mc1 = layout::child<rt::MovieClip>(*this, "tuto_mc1");
    tuto_mc2 = layout::child<rt::MovieClip>(*this, "tuto_mc2");
    feverStart_logo = layout::child<rt::MovieClip>(*this, "feverStart_logo");
    feverEnd_logo = layout::child<rt::MovieClip>(*this, "feverEnd_logo");
    title_eff = layout::child<rt::MovieClip>(*this, "title_eff");
    culc_mc = layout::child<rt::MovieClip>(*this, "culc_mc");
    loading = layout::child<rt::MovieClip>(*this, "loading");
    kakushi_left = layout::child<rt::MovieClip>(*this, "kakushi_left");
    kakushi_right = layout::child<rt::MovieClip>(*this, "kakushi_right");
    for (auto* o : {&culc_mc, &loading, &kakushi_left, &kakushi_right, &feverStart_logo, &feverEnd_logo})
        if (auto c = getChildByName((*o)->name)) *o = c;
    // The arrows are stacked above the rows' tap areas, so they must ignore the mouse or they
    // would swallow the taps they point at.
    for (auto& t : {tuto_mc1, tuto_mc2}) {
        t->visible = false;
        t->mouseEnabled = false;
        t->mouseChildren = false;
    }
    // The marks start hidden; newsCheck shows the one on the shop button when there is something
    // new.
    for (auto& b : {game_btn, shop_btn, data_btn})
        if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(b.get()))
            if (auto m = c->getChildByName("info_mark")) m->visible = false;
    info_bar->letTouchesThrough();
    // The help explains the fever time: it comes and goes with it.
    help_btn->visible = false;
    // The title flourish plays over the list; it never holds up a tap.
    title_eff->mouseEnabled = false;
    title_eff->mouseChildren = false;

    // The fever half keeps feverUrnoMoneyKiroku and feverTutoFlg.
    feverTime._set(this, this);
    // The last three floors come with boss mode.
    if (main.bossModeFlg == 0) FLOOR_NUM_MAX = 11;
    // The order from here on matters. The row count must be settled and chara_field moved before
    // the scroll limits and row positions are worked out, the buttons read the y of finished rows,
    // and the scroller needs both pools complete.
    fitToScreenHeight();
    MAX_Y = rt::toInt32(chara_field->y);
    MIN_Y = computeMinY(FLOOR_NUM_MAX, stdY, displaynHeight);
    loadPictures();
    buildFloorRows();
    buildFloorButtons();
    stackLayers();
    markGameButton();
    makeScroller();
    tuto_pop->_set(this);
    help_pop->_set(this);
    op_pop->_set(this, 0);
    floor_pop->_set(this);
    startCharaField(main.bossModeFlg);
    openBoughtFloors();
    reloadMps();
    reloadMoney();
    updateVisibility();
}

// The top parts move down with the screen's top edge, the menu bar up with its bottom.
void GameScene::fitToScreenHeight() {
    for (auto& o : {rt::DisplayObjectPtr(info_bar), rt::DisplayObjectPtr(sound_btn), help_btn,
                    rt::DisplayObjectPtr(chara_field), rt::DisplayObjectPtr(tuto_mc1), rt::DisplayObjectPtr(tuto_mc2)})
        o->y += stdY;
    menu_bar->y -= stdY;
}

void GameScene::loadPictures() {
    // The pictures are numbered from 0 and loading ends at the first missing number, so a gap
    // would cut the animation short there.
    for (int k = 0;; ++k) {
        auto bd = layout::picture(symbols(), "IMG_Open" + std::to_string(k));
        if (!bd) break;
        openAnimeBDArray.push_back(std::move(bd));
    }
    coinBD = layout::picture(symbols(), "IMG_Coin");
}

// From the last row up, so each row is drawn in front of the one below.
void GameScene::buildFloorRows() {
    // The array is sized up front because it is filled from the back. Index i is therefore floor
    // i, although the children are added in the opposite order.
    floorArray.resize(static_cast<size_t>(FLOOR_NUM_MAX));
    for (int32_t i = FLOOR_NUM_MAX - 1; i >= 0; --i) {
        auto f = std::make_shared<Floor>(symbols(), this, i);
        f->name = "floorArray" + std::to_string(i);
        f->x = 0;
        // Row 0 sits directly under the pot field and row 2 lies two row heights below it.
        f->y = chara_field->y + CHARA_FIELD_HEIGHT + FLOOR_HEIGHT * i;
        addChild(f);
        floorArray[static_cast<size_t>(i)] = f;
    }
}

void GameScene::buildFloorButtons() {
    FieldArt::addPool(*this, floorBtnArray, FLOOR_NUM_MAX, "floorBtnArray", [&](int32_t i) {
        auto b = std::make_shared<FloorBtn>(symbols(), i);
        // A button 200 wide gets x = 540. Its y is the middle of its row.
        b->x = 640 - b->width() / 2;
        b->y = floorArray[static_cast<size_t>(i)]->y + FLOOR_HEIGHT / 2;
        return b;
    });
}

// Bars and popups over the rows; the loading cover ends on top.
void GameScene::stackLayers() {
    // Each raise puts its object over the ones before, so this list reads from back to front.
    // Moving an entry changes what covers what.
    for (auto& o :
         {rt::DisplayObjectPtr(tuto_mc1), rt::DisplayObjectPtr(tuto_mc2), rt::DisplayObjectPtr(menu_bar),
          rt::DisplayObjectPtr(floor_pop), rt::DisplayObjectPtr(info_bar), rt::DisplayObjectPtr(sound_btn), help_btn,
          result_pop, feverStart_logo, feverEnd_logo, rt::DisplayObjectPtr(help_pop), rt::DisplayObjectPtr(tuto_pop),
          rt::DisplayObjectPtr(op_pop), rt::DisplayObjectPtr(title_eff), kakushi_right, kakushi_left, culc_mc, loading})
        layout::raise(*this, o);
}

// The menu bar shows which screen this is.
void GameScene::markGameButton() {
    // A button that is no container or has no select_mark is left as it is.
    auto mark = [](const rt::DisplayObjectPtr& b, bool on) {
        if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(b.get()))
            if (auto m = c->getChildByName("select_mark")) m->visible = on;
    };
    mark(game_btn, true);
    mark(shop_btn, false);
    mark(data_btn, false);
}

// The pot field, the rows, their tap areas and the tutorial arrows scroll together.
void GameScene::makeScroller() {
    // What is missing from this list stays put while scrolling, as the bars and popups do. The tap
    // areas have to be in it, or they would drift away from their rows.
    std::vector<rt::DisplayObjectPtr> list{chara_field};
    for (auto& f : floorArray) list.push_back(f);
    for (auto& b : floorBtnArray) list.push_back(b);
    list.push_back(tuto_mc1);
    list.push_back(tuto_mc2);
    yScroll = std::make_unique<YScroll>(std::move(list), this, MAX_Y, MIN_Y);
}

// One level per main item bought, counting from the highest.
void GameScene::startCharaField(int32_t bossModeFlg) {
    // The last bought index wins: with items 0 and 2 bought the level is 3, whether or not item 1
    // is.
    int32_t urnoLv = 0;
    for (int32_t k = 0; k < GamePro::MAIN_ITEM_MAX; ++k)
        if (mainItemBuyFlgArray[static_cast<size_t>(k)] == 1) urnoLv = k + 1;
    chara_field->_start(this, urnoLv, bossModeFlg);
}

void GameScene::openBoughtFloors() {
    for (int32_t i = 0; i < FLOOR_NUM_MAX; ++i) {
        // Floors restored at construction go through _open; firstOpen is used by openNewFloor for
        // a purchase during play.
        if (floorOpenFlgArray[static_cast<size_t>(i)] != 1) continue;
        auto& f = floorArray[static_cast<size_t>(i)];
        f->_open();
        f->setFloorLv(souchiNumArray[static_cast<size_t>(i)]);
    }
}

// The listeners capture this, so none may outlive the scene. After _remove the list is already
// empty and the loop does nothing.
GameScene::~GameScene() {
    for (auto& h : handles_) h.remove();
}

// ---- Start and removal ----

void GameScene::_start() {
    loading->visible = false;
    if (parentMC->culcFlg == 3) culc_mc->visible = false;
    yScroll->_start();
    listenToControls();
    // Frame 1 shows sound on and frame 2 sound off, the same pairing _sound_btn uses.
    sound_btn->gotoAndStop(parentMC->soundNg == 0 ? 1 : 2);
    startOpeningOrMusic();
    // A finished tutorial needs no popup.
    if (parentMC->tutoFlg < 5)
        dispTuto();
    else if (tuto_pop->parent())
        tuto_pop->parent()->removeChild(tuto_pop.get());
    // Until this is set, play_loop returns at once, so nothing steps before the controls, music
    // and tutorial are in place.
    gameFlg = 1;
    if (parentMC->gameStartFlg == 0) {
        culc_mc->visible = false;
        parentMC->startGame();
    }
}

// Buttons act on press; the tap areas on release, so a drag opens nothing.
void GameScene::listenToControls() {
    // Ties an object's press to a member function and keeps the handle, so _remove can detach
    // everything in one pass.
    auto onDown = [this](const rt::DisplayObjectPtr& o, void (GameScene::*fn)()) {
        handles_.push_back(o->addEventListener(rt::Event::MOUSE_DOWN, [this, fn](rt::Event&) { (this->*fn)(); }));
    };
    onDown(help_btn, &GameScene::_help_btn);
    onDown(game_btn, &GameScene::_game_btn);
    onDown(shop_btn, &GameScene::_shop_btn);
    onDown(data_btn, &GameScene::_data_btn);
    for (auto& b : floorBtnArray) {
        // The index is captured by value, so each handler keeps the number of its own floor.
        int32_t i = b->getNumber();
        handles_.push_back(
            b->addEventListener(rt::Event::MOUSE_DOWN, [this, i](rt::Event& e) { _floorBtnDown(i, e.stageY); }));
        handles_.push_back(
            b->addEventListener(rt::Event::MOUSE_UP, [this, i](rt::Event& e) { _floorBtnUp(i, e.stageY); }));
    }
    onDown(info_bar->p_btn, &GameScene::_p_btn);
    onDown(info_bar->jisha_icon, &GameScene::_jisha_icon);
    onDown(sound_btn, &GameScene::_sound_btn);
}

// The story plays first when it has not played yet; otherwise the screen's
// music and banner start at once.
void GameScene::startOpeningOrMusic() {
    if (parentMC->opPlayFlg == 0) {
        openOpPop();
        parentMC->setMainSound(1);
    } else {
        // Boss mode uses sound 4 and normal play sound 2. closeOpPop makes the same choice when
        // the story ends, so the two must stay in step.
        parentMC->setMainSound(parentMC->bossModeFlg == 1 ? 4 : 2);
        startAd();
    }
}

void GameScene::_remove() {
    // Clearing the flag first keeps a later play_loop call from stepping popups and fields that
    // have been removed.
    gameFlg = 0;
    for (auto& h : handles_) h.remove();
    handles_.clear();
    stopAd();
    feverTime._remove();  // the result popup
    tuto_pop->_remove();
    op_pop->_remove();
    floor_pop->_remove();
    help_pop->_remove();
    chara_field->_remove();
    yScroll->_remove();
}

// ---- The frame ----

bool GameScene::inBand(double rowY) const {
    // A row counts as soon as it touches the strip between the info bar and the menu bar. If stdY
    // were 0, the info bar 100 high and a row 150, a row at y -50 would still count and one at -51
    // would not.
    return rowY + FLOOR_HEIGHT >= stdY + INFO_BAR_HEIGHT && rowY <= stdY + displaynHeight - MENU_BAR_HEIGHT;
}

void GameScene::updateVisibility() {
    chara_field->visible = chara_field->y + CHARA_FIELD_HEIGHT >= stdY + INFO_BAR_HEIGHT;
    // Rows and tap areas share one index and are switched together, so a row that is out of view
    // cannot be tapped under a bar.
    for (size_t i = 0; i < floorArray.size(); ++i) {
        bool on = inBand(floorArray[i]->y);
        floorArray[i]->visible = on;
        floorBtnArray[i]->visible = on;
    }
}

void GameScene::play_loop() {
    if (gameFlg == 0) return;
    // A true result from culcStep ends the frame here, so the game behind culc_mc stands still.
    if (SceneSteps::culcStep(*parentMC, culc_mc)) return;
    // The opening is up.
    if (parentMC->opPlayFlg == 0) return;
    advanceTutorial();
    advanceFieldAndRows();
    floor_pop->play_loop();
    newsCheck();
    // The fever stops counting while the help is open, just as the pot field does in
    // advanceFieldAndRows.
    if (feverHelpDispFlg == 0) feverTime.play_loop();
    reloadMoney();
    yScroll->play_loop();
    // This comes after the scroller has moved the rows, so visibility matches their new positions
    // in the same frame.
    updateVisibility();
    // This has to stay last, because gotoBossMode may replace the screen and nothing may touch it
    // afterwards.
    advanceBossModeSwitch();
}

void GameScene::advanceTutorial() {
    // Step 3 shows neither popup nor arrow. It is a timed pause: TUTO_DISP_CNT_MAX frames are
    // counted, and the frame after them moves on to step 4.
    if (parentMC->tutoFlg == 3) {
        if (tutoDispCnt < TUTO_DISP_CNT_MAX)
            ++tutoDispCnt;
        else
            nextTuto();
    }
}

// Rows off screen, or while the list coasts or a fever runs, stand still.
void GameScene::advanceFieldAndRows() {
    if (feverHelpDispFlg == 0) chara_field->play_loop();
    if (!yScroll->isScrolling() && feverTime.feverStat <= 1) {
        for (auto& f : floorArray)
            if (inBand(f->y)) f->play_loop();
    }
}

// The switch comes on the 74th frame after the purchase.
void GameScene::advanceBossModeSwitch() {
    if (gotoBossModeFlg == 1) {
        // Because the test is <=, a limit of N gives N + 1 counting frames, and the frame after
        // those makes the switch.
        if (gotoBossModeCnt <= GOTO_BOSS_MODE_CNT_MAX)
            ++gotoBossModeCnt;
        else
            gotoBossMode();
    }
}

void GameScene::newsCheck() {
    // Once the mark is shown, the scan is skipped for the rest of this screen's life.
    if (shopInfoFlg != 0) return;
    bool news = false;
    for (const auto& floor : parentMC->floorItemCheckFlgArray)
        for (int32_t v : floor)
            if (v == 1) news = true;
    for (int32_t k = 0; k < GamePro::MAIN_ITEM_MAX && !news; ++k) {
        // An item is news only if the one before it has been bought. Item 3 unlocked while item 2
        // is unbought gives no mark; item 0 has no such condition.
        bool buyable = k == 0 || parentMC->mainItemBuyFlgArray[static_cast<size_t>(k - 1)] == 1;
        if (parentMC->mainItemCheckFlgArray[static_cast<size_t>(k)] == 1 && buyable) news = true;
    }
    if (!news) return;
    shopInfoFlg = 1;
    if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(shop_btn.get()))
        if (auto m = c->getChildByName("info_mark")) m->visible = true;
}

void GameScene::reloadMoney() {
    SceneSteps::reloadMoney(info_bar->money_text, *parentMC);
}

void GameScene::reloadMps() {
    SceneSteps::reloadMps(info_bar->mps_text, *parentMC);
}

// The game screen shows the footer banner only; stopping takes down all three.
void GameScene::startAd() {
    if (parentMC->ad_fotter) parentMC->ad_fotter->_start();
}
void GameScene::stopAd() {
    for (auto* ad : {&parentMC->ad_fotter, &parentMC->ad_300_250, &parentMC->ad_600_500})
        if (*ad) (*ad)->_stop();
}

// Only this sound is stopped here; _onActivate leaves it to feverTime whether it sounds again.
void GameScene::_onDeactivate() {
    parentMC->stopSE("jinariSound");
}
void GameScene::_onActivate() {
    setJinariSound(99);
}

void GameScene::playSE(const std::string& name) {
    parentMC->playSE(name);
}

// ---- Purchases ----

bool GameScene::lvUpFloor(int32_t f) {
    // The limit is the scene's own row count, so a floor without a row cannot be bought. This and
    // a short balance both return false, which the popup answers with a beep.
    if (f < 0 || f >= FLOOR_NUM_MAX) return false;
    size_t i = static_cast<size_t>(f);
    // The price must be taken before addFloorLv raises the count, or the buyer would pay for the
    // device after this one.
    double price = GamePro::getSouchiPrice(f, souchiNumArray[i]);
    if (!parentMC->checkBuy(price)) return false;
    // The gate is opened before the first device is added, while the count is still 0.
    if (souchiNumArray[i] == 0) openNewFloor(f);
    addFloorLv(f);
    parentMC->addMoney(-price);
    // Saving comes after both the count and the balance have changed.
    parentMC->saveData();
    unlockFloorItemSlot(i);
    if (parentMC->tutoFlg == 2) nextTuto();
    // A device on the last floor of normal play leads into boss mode.
    if (parentMC->bossModeFlg == 0 && f >= 10) startBossModeSwitch();
    return true;
}

// At most one item slot is unlocked per purchase.
void GameScene::unlockFloorItemSlot(size_t i) {
    auto& check = parentMC->floorItemCheckFlgArray[i];
    // The count already includes the new device. If it meets the thresholds of two locked slots,
    // the first is unlocked now and the second on the next purchase of this floor.
    for (size_t s = 0; s < check.size(); ++s) {
        if (check[s] == 0 && souchiNumArray[i] >= GamePro::FLOOR_ITEM_UNLOCK_NUM[s]) {
            check[s] = 1;
            parentMC->saveFloorItemCheckFlg();
            break;
        }
    }
}

void GameScene::startBossModeSwitch() {
    // The mode is stored before the countdown begins, so quitting during it does not lose the
    // switch. The flag also keeps a further purchase from restarting the countdown, because
    // lvUpFloor starts it only while the flag is 0.
    parentMC->bossModeFlg = 1;
    parentMC->writeBossModeFlg(parentMC->data());
    parentMC->flush();
    gotoBossModeFlg = 1;
    gotoBossModeCnt = 0;
}

void GameScene::openNewFloor(int32_t f) {
    // Two limits are in play: the state arrays are checked against GamePro's floor count, while
    // the row is touched only if this scene has built it. addFloorLv does the same.
    if (f < 0 || f >= GamePro::FLOOR_NUM_MAX) return;
    floorOpenFlgArray[static_cast<size_t>(f)] = 1;
    parentMC->saveFloorOpenFlg();
    if (f < FLOOR_NUM_MAX) floorArray[static_cast<size_t>(f)]->firstOpen();
    // The floor's rate is refreshed first, then the total, then the text that shows it.
    parentMC->culcFloorMps(f);
    parentMC->culcMps();
    reloadMps();
}

void GameScene::addFloorLv(int32_t f) {
    if (f < 0 || f >= GamePro::FLOOR_NUM_MAX) return;
    // The count goes up first, because the save, the rates and the row's level below all depend on
    // it.
    souchiNumArray[static_cast<size_t>(f)] += 1;
    parentMC->savefloorLv();
    parentMC->culcFloorMps(f);
    parentMC->culcMps();
    reloadMps();
    if (f < FLOOR_NUM_MAX) floorArray[static_cast<size_t>(f)]->setFloorLv(souchiNumArray[static_cast<size_t>(f)]);
}

// ---- The pot ----

void GameScene::mainTap() {
    // The tap is counted before the thresholds are checked, so the tap that reaches one also
    // unlocks the item. At most one item is unlocked per tap.
    parentMC->addTapCount();
    for (size_t k = 0; k < parentMC->mainItemCheckFlgArray.size(); ++k) {
        if (parentMC->mainItemCheckFlgArray[k] == 0 && parentMC->tapCount >= GamePro::MAIN_ITEM_UNLOCK_NUM[k]) {
            parentMC->mainItemCheckFlgArray[k] = 1;
            parentMC->saveMainItemCheckFlg();
            break;
        }
    }
    // Step 1 ends on a tap that finds at least 15 in the balance; money arriving without a tap
    // does not end it.
    if (parentMC->tutoFlg == 1 && parentMC->money >= 15) nextTuto();
}

void GameScene::addMoney(double price) {
    parentMC->addMoney(price);
}
void GameScene::addTapMakeMoney(double price) {
    parentMC->addTapMakeMoney(price);
}

// ---- Tutorial ----

void GameScene::dispTuto() {
    // Steps 0 and 4 open a popup whose closing leads on, steps 1 and 2 show an arrow until their
    // goal is met, and step 3 lands in the default because advanceTutorial times it. From 5 on the
    // tutorial is over.
    switch (parentMC->tutoFlg) {
        case 0:
            openTutoPop(0);
            break;
        case 1:
            tuto_mc1->visible = true;
            break;
        case 2:
            tuto_mc2->visible = true;
            break;
        case 4:
            openTutoPop(4);
            break;
        default:
            break;
    }
}

void GameScene::nextTuto() {
    // The new step is written out before it is shown, so a restart resumes there. Both arrows are
    // hidden first, leaving dispTuto to show at most one.
    parentMC->tutoFlg += 1;
    parentMC->writeTutoFlg(parentMC->data());
    parentMC->flush();
    tuto_mc1->visible = false;
    tuto_mc2->visible = false;
    dispTuto();
}

void GameScene::openTutoPop(int32_t n) {
    tuto_pop->x = 0;
    tuto_pop->y = 0;
    tuto_pop->_open(n);
}

void GameScene::closeTutoPop() {
    // Closed popups are parked far to the right; the matching open method brings them back to 0.
    tuto_pop->x = 5000;
    // The popup is closed before the step advances, since the next step decides anew what to show.
    tuto_pop->_close();
    nextTuto();
}

// ---- Popups ----

void GameScene::openOpPop() {
    op_pop->x = 0;
    op_pop->y = 0;
    // The first run must watch the story through.
    op_pop->_open(parentMC->tutoFlg == 0 ? 0 : 1);
}

void GameScene::closeOpPop() {
    op_pop->x = 5000;
    op_pop->_close();
    parentMC->setMainSound(parentMC->bossModeFlg == 1 ? 4 : 2);
    // This lifts the early return in play_loop, so the game starts moving once the story is
    // closed.
    parentMC->opPlayFlg = 1;
    dispTuto();
    yScroll->setStdPosition();
    title_eff->x = 0;
    title_eff->y = 0;
    title_eff->gotoAndPlay(2);
    // The banner was held back by startOpeningOrMusic while the story was up.
    startAd();
}

void GameScene::openHelpPop() {
    help_pop->x = 0;
    help_pop->y = 0;
    help_pop->_open();
    // While this is set, play_loop halts the pot field and the fever, so reading the help costs no
    // fever time.
    feverHelpDispFlg = 1;
}

void GameScene::closeHelpPop() {
    help_pop->x = 5000;
    help_pop->_close();
    feverHelpDispFlg = 0;
}

void GameScene::openFloorPop(int32_t f) {
    floor_pop->x = 0;
    floor_pop->y = 0;
    floor_pop->_open(f);
}

// The popup's own close button comes through here too, so that parking it and ending its state
// happen together.
void GameScene::closeFloorPop() {
    floor_pop->x = 5000;
    floor_pop->_close();
}

void GameScene::closeResultPop() {
    feverTime.closeResultPop();
}

void GameScene::startFeverTime() {
    feverTime.startFeverTime();
}
void GameScene::setJinariSound(int32_t flg) {
    feverTime.setJinariSound(flg);
}

void GameScene::gotoBossMode() {
    gotoBossModeCnt = 0;
    // Clearing the flag makes the next game screen open with the story again.
    parentMC->opPlayFlg = 0;
    parentMC->toGame();  // this screen is replaced: nothing may follow
}

// ---- FeverTimeHost ----

Main* GameScene::feverGame() const {
    return Main::getInstance();
}

void GameScene::feverLockScroll() {
    // The list is put in its standard position before the lock, so it is held there for the fever.
    yScroll->setStdPosition();
    yScroll->_lock();
}
void GameScene::feverUnlockScroll() {
    yScroll->_unlock();
}
void GameScene::kakusuYushaAll() {
    for (auto& f : floorArray) f->kakusuYusha();
}
void GameScene::dispYushaAll() {
    for (auto& f : floorArray) f->dispYusha();
}

// ---- Controls ----

void GameScene::_game_btn() {
    int32_t s = feverTime.feverStat;
    // A pending boss switch and fever stages 2 to 5 block the menu. This button needs no finished
    // tutorial, unlike shop and data, because it only moves the list.
    if (gotoBossModeFlg == 1 || (s >= 2 && s <= 5)) return;
    playSE("clickSound");
    yScroll->setStdPosition();
}

void GameScene::_shop_btn() {
    int32_t s = feverTime.feverStat;
    if (gotoBossModeFlg == 1 || (s >= 2 && s <= 5) || parentMC->tutoFlg < 5) return;
    playSE("clickSound");
    parentMC->toShop();
}

void GameScene::_data_btn() {
    int32_t s = feverTime.feverStat;
    if (gotoBossModeFlg == 1 || (s >= 2 && s <= 5) || parentMC->tutoFlg < 5) return;
    playSE("clickSound");
    parentMC->toData();
}

void GameScene::_help_btn() {
    if (gotoBossModeFlg == 1) return;
    playSE("clickSound");
    openHelpPop();
}

void GameScene::_sound_btn() {
    // The click is requested under the old setting, so switching the sound off is still answered
    // by a click.
    playSE("clickSound");
    if (parentMC->soundNg == 0) {
        parentMC->changeSetSound(1);
        sound_btn->gotoAndStop(2);
    } else {
        parentMC->changeSetSound(0);
        sound_btn->gotoAndStop(1);
    }
}

void GameScene::_jisha_icon() {
    if (feverTime.feverStat >= 2) return;
    playSE("clickSound");
    parentMC->call_appJisha_start();
    if (parentMC->ad_appJisha) parentMC->ad_appJisha->_start();
}

void GameScene::_p_btn() {
    MyUtil::webOpen(parentMC->runtime(), BuildSettings::privacyPage(parentMC->runtime(), parentMC->web_host));
}

void GameScene::_floorBtnDown(int32_t, double stageY) {
    if (gotoBossModeFlg == 1) return;
    // The press only notes that a tap began and at what height; the button that receives the
    // release decides which floor opens.
    floorTapFlg = 1;
    floorTapY = rt::toInt32(stageY);
}

void GameScene::_floorBtnUp(int32_t i, double stageY) {
    if (gotoBossModeFlg == 1 || floorTapFlg == 0) return;
    // Squaring covers both directions and allows 10 pixels of travel: pressed at 300, a release at
    // 310 gives 100 and is a tap, while 311 gives 121 and is a drag.
    double d = floorTapY - stageY;
    if (d * d > 100) {
        // The finger travelled: that was a drag of the list.
        floorTapFlg = 0;
        return;
    }
    if (feverTime.feverStat >= 2) return;
    openFloorPop(i);
    playSE("clickSound");
}

nlohmann::json GameScene::fields() const {
    // Not printed: the display objects, parent and listener handles: the picture shows them; the four arrays are
    // views of the game state, printed by the state itself.
    URNO_NOT_PRINTED(parentMC, floorOpenFlgArray, souchiNumArray, floorMpsArray, mainItemBuyFlgArray, chara_field,
                     info_bar, menu_bar, game_btn, shop_btn, data_btn, sound_btn, help_btn, floor_pop, result_pop,
                     op_pop, tuto_pop, help_pop, tuto_mc1, tuto_mc2, feverStart_logo, feverEnd_logo, title_eff, culc_mc,
                     loading, kakushi_left, kakushi_right, floorArray, floorBtnArray, coinBD, handles_);
    nlohmann::json j = URNO_FIELDS(displaynHeight, displayWidth, stageHeight, stageWidth, stdX, stdY, FLOOR_NUM_MAX,
                                   CHARA_FIELD_HEIGHT, FLOOR_HEIGHT, MENU_BAR_HEIGHT, INFO_BAR_HEIGHT, MAX_Y, MIN_Y,
                                   gameFlg, tutoDispCnt, TUTO_DISP_CNT_MAX, gotoBossModeFlg, gotoBossModeCnt,
                                   GOTO_BOSS_MODE_CNT_MAX, floorTapFlg, floorTapY, shopInfoFlg, feverHelpDispFlg);
    j["openAnimeNum"] = openAnimeBDArray.size();
    nlohmann::json fever = feverTime.fields();
    // The fever's fields are merged in at the top level, so a key of the same name would replace
    // the scene's own value.
    for (auto& [k, v] : fever.items()) j[k] = v;
    if (yScroll) j["yScroll"] = yScroll->fields();
    return j;
}

}  // namespace urno
