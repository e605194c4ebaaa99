/*
 * Runs the shop screen: a head and one row per floor form a column that YScroll moves, and two
 * popups sell the items. The constructor builds and places the parts, _start attaches the
 * listeners, play_loop advances a frame, and _remove takes the screen down. A press and a release
 * on an icon open a popup, which buys through buyFloorItem or buyMainItem. Money and the item
 * flags live in Main, so purchases write there and reloadItemIcon draws the marks from there.
 */
#include "shop/ShopScene.h"

#include <string>

#include "core/Main.h"
#include "game/FieldArt.h"
#include "game/Layout.h"
#include "game/YScroll.h"
#include "runtime/base/Num.h"
#include "runtime/display/ClassRegistry.h"
#include "runtime/display/Fields.h"
#include "runtime/display/TextField.h"
#include "shop/ItemPop.h"
#include "shop/LinePop.h"
#include "shop/MainItemPop.h"
#include "shop/SceneAds.h"
#include "shop/ShopFloor.h"
#include "shop/ShopMain.h"
#include "shop/ShopPro.h"

namespace urno {

namespace {

using layout::childOf;
using layout::setVisible;

// A tap that moved more than 10 units is a drag of the column.
bool withinTap(int32_t pressY, double releaseY) {
    // Squaring makes the direction irrelevant. Pressed at 200, a release at 190 gives 100 and is
    // still a tap, while 189 gives 121 and is a drag.
    double d = pressY - releaseY;
    return d * d <= 100;
}

}  // namespace

// The constructor fetches these three from the layout by their C++ type, so they have to be
// registered under their symbol names first. The floor rows and the invite popup are not listed
// because the screen creates them itself.
void ShopScene::registerScene(rt::ClassRegistry& reg) {
    reg.add<ShopMain>("ShopMain");
    reg.add<ItemPop>("ItemPop");
    reg.add<MainItemPop>("MainItemPop");
}

ShopScene::ShopScene(int32_t no, Main& m) : BarScene("ShopSceneMC", no, m) {
    // Settled once per screen: if boss mode starts later, the extra rows appear only when a new
    // ShopScene is built.
    FLOOR_NUM_MAX = ShopPro::floorNumShown(m.bossModeFlg);

    chara_field = child<ShopMain>("chara_field");
    item_pop = child<ItemPop>("item_pop");
    mainItem_pop = child<MainItemPop>("mainItem_pop");

    // The column's top follows the top of the visible area, as the info bar does.
    if (chara_field) chara_field->y += stdY;

    // Taken after the shift above, so the rows line up with the moved head. Without a head they
    // still leave its height free and start from stdY.
    double top = chara_field ? chara_field->y : stdY;
    // The column starts at its lowest position, MAX_Y, and scrolls up towards MIN_Y, which depends
    // on the number of rows.
    MAX_Y = rt::toInt32(top);
    MIN_Y = ShopPro::culcMinY(FLOOR_NUM_MAX, stdY, displaynHeight);

    FieldArt::addPool(*this, floorArray, FLOOR_NUM_MAX, "floorArray", [&](int32_t i) {
        auto row = std::make_shared<ShopFloor>(symbols(), this, i, m.floorOpenFlgArray[static_cast<size_t>(i)]);
        row->x = 0;
        row->y = top + CHARA_FIELD_HEIGHT + FLOOR_HEIGHT * i;
        return row;
    });

    // The rows were added after the layout's own children and would cover the popups, so these are
    // raised again.
    stackOnTop({item_pop, mainItem_pop});

    bars_.showSelected(false, true, false);

    std::vector<rt::DisplayObjectPtr> column;
    // A missing head is left out, so the list given to YScroll holds no null entry.
    if (chara_field) column.push_back(chara_field);
    for (auto& row : floorArray) column.push_back(row);
    yScroll = std::make_unique<YScroll>(std::move(column), this, MAX_Y, MIN_Y);
    if (item_pop) item_pop->_set(this);
    if (mainItem_pop) mainItem_pop->_set(this);

    // The "NEW" mark never takes a touch meant for its icon.
    auto deafen = [](const std::shared_ptr<rt::MovieClip>& icon) {
        if (auto mark = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(childOf(icon, "new_mark"))) {
            mark->mouseEnabled = false;
            mark->mouseChildren = false;
        }
    };
    for (int32_t i = 0; i < MAIN_ITEM_MAX; ++i) deafen(mainItemIcon(i));
    for (int32_t f = 0; f < FLOOR_NUM_MAX; ++f)
        for (int32_t j = 0; j < FLOOR_ITEM_MAX; ++j) deafen(floorItemIcon(f, j));

    // Needs the rows to exist already, since it reaches the marks through floorArray.
    checkNewMarks();

    reloadMps();
    reloadMoney();
    reloadItemIcon();
}

ShopScene::~ShopScene() = default;

// News states 1 become 2 as the items are shown; a main item waits for its
// predecessor to be bought before it counts as shown.
void ShopScene::checkNewMarks() {
    Main& m = main();
    bool floorChanged = false;
    for (int32_t f = 0; f < FLOOR_NUM_MAX; ++f) {
        for (int32_t j = 0; j < FLOOR_ITEM_MAX; ++j) {
            // A reference into Main's array, so setting it to 2 below is what
            // saveFloorItemCheckFlg then stores.
            int32_t& flg = m.floorItemCheckFlgArray[static_cast<size_t>(f)][static_cast<size_t>(j)];
            if (flg != 1) continue;
            flg = 2;
            floorChanged = true;
            if (auto mark = std::dynamic_pointer_cast<rt::MovieClip>(childOf(floorItemIcon(f, j), "new_mark")))
                mark->gotoAndPlay(2);
        }
    }
    // Saved once after the loops and only on a change, however many items were new.
    if (floorChanged) m.saveFloorItemCheckFlg();

    bool mainChanged = false;
    for (int32_t i = 0; i < MAIN_ITEM_MAX; ++i) {
        int32_t& flg = m.mainItemCheckFlgArray[static_cast<size_t>(i)];
        // An item still waiting for its predecessor keeps state 1, so its news is not lost and is
        // looked at again on a later call.
        if (flg != 1 || !ShopPro::isMainItemReady(m.mainItemBuyFlgArray, i)) continue;
        flg = 2;
        mainChanged = true;
        if (auto mark = std::dynamic_pointer_cast<rt::MovieClip>(childOf(mainItemIcon(i), "new_mark")))
            mark->gotoAndPlay(2);
    }
    if (mainChanged) m.saveMainItemCheckFlg();
}

std::shared_ptr<rt::MovieClip> ShopScene::mainItemIcon(int32_t i) const {
    if (!chara_field || i < 0 || i >= MAIN_ITEM_MAX) return nullptr;
    return chara_field->child<rt::MovieClip>("item_icon" + std::to_string(i));
}

std::shared_ptr<rt::MovieClip> ShopScene::floorItemIcon(int32_t f, int32_t j) const {
    // Checked against the rows really built. With 11 rows, floor 11 gives nullptr even though
    // Main's arrays go on to 14.
    if (f < 0 || f >= static_cast<int32_t>(floorArray.size())) return nullptr;
    return floorArray[static_cast<size_t>(f)]->itemIcon(j);
}

void ShopScene::_start() {
    startBars();
    yScroll->_start();

    listenOn(bars_.data_btn, rt::Event::MOUSE_DOWN, [this](rt::Event&) { _data_btn(); });
    for (int32_t i = 0; i < MAIN_ITEM_MAX; ++i) {
        auto icon = mainItemIcon(i);
        // The index is captured by value, because the loop variable is gone by the time an event
        // arrives.
        listenOn(icon, rt::Event::MOUSE_DOWN, [this, i](rt::Event& e) { _mainItemDown(i, e); });
        listenOn(icon, rt::Event::MOUSE_UP, [this, i](rt::Event& e) { _mainItemUp(i, e); });
    }
    for (int32_t f = 0; f < FLOOR_NUM_MAX; ++f) {
        for (int32_t j = 0; j < FLOOR_ITEM_MAX; ++j) {
            auto icon = floorItemIcon(f, j);
            listenOn(icon, rt::Event::MOUSE_DOWN, [this, f, j](rt::Event& e) { _floorItemDown(f, j, e); });
            listenOn(icon, rt::Event::MOUSE_UP, [this, f, j](rt::Event& e) { _floorItemUp(f, j, e); });
        }
    }
    auto review = chara_field ? chara_field->getChildByName("review_btn") : nullptr;
    listenOn(review, rt::Event::MOUSE_DOWN, [this](rt::Event&) { _review_btn(); });
    auto line = chara_field ? chara_field->getChildByName("line_btn") : nullptr;
    listenOn(line, rt::Event::MOUSE_DOWN, [this](rt::Event& e) {
        // Kept apart from floorTapFlg, so a press on this button cannot make a release on an item
        // icon count as a tap.
        lineTapFlg_ = 1;
        lineTapY_ = rt::toInt32(e.stageY);
    });
    listenOn(line, rt::Event::MOUSE_UP, [this](rt::Event& e) {
        // The button rides on the column: a drag that ends on it is no tap.
        bool tap = lineTapFlg_ == 1 && withinTap(lineTapY_, e.stageY);
        // Cleared after it was read and whatever the outcome, so one press can serve one release
        // at most.
        lineTapFlg_ = 0;
        if (tap) _line_btn();
    });

    startPlaying();
}

void ShopScene::_remove() {
    // Listening ends first, so no tap can reopen a popup while the screen is being taken down.
    removeHandlers();
    if (line_pop) {
        line_pop->popRemove();
        if (line_pop->parent() == this) removeChild(line_pop);
        // A popup that went through popRemove has lost its children and cannot be shown again;
        // with the pointer empty, _line_btn would build a new one.
        line_pop.reset();
    }
    stopAd();
    closeItemPop();
    closeMainItemPop();
    if (yScroll) yScroll->_remove();
}

void ShopScene::play_loop() {
    if (!frameRuns()) return;
    if (item_pop) item_pop->play_loop();
    if (mainItem_pop) mainItem_pop->play_loop();
    barsStep();
    yScroll->play_loop();
    // Must follow the scroll step, because it reads the positions that step has just set; the
    // other way round, visibility would lag a frame behind.
    culcVisible();
}

// Only what lies between the info bar and the menu bar is drawn.
void ShopScene::culcVisible() {
    double bandTop = stdY + INFO_BAR_HEIGHT;
    double bandBottom = stdY + displaynHeight - MENU_BAR_HEIGHT;
    // The head is tested against the upper edge only: it leads the column, so scrolling carries it
    // off at the top. The comparisons are strict, so a part that just touches the band stays
    // visible.
    if (chara_field) chara_field->visible = !(chara_field->y + CHARA_FIELD_HEIGHT < bandTop);
    for (auto& row : floorArray) row->visible = !(row->y + FLOOR_HEIGHT < bandTop || row->y > bandBottom);
}

// The shop shows the footer banner.
void ShopScene::startAd() {
    sceneads::startFooter(main());
}

void ShopScene::reloadItemIcon() {
    Main& m = main();
    for (int32_t i = 0; i < MAIN_ITEM_MAX; ++i) {
        auto icon = mainItemIcon(i);
        if (!icon) continue;
        auto fuka = icon->getChildByName("fuka_mark");
        auto lock = icon->getChildByName("lock_mark");
        auto zumi = icon->getChildByName("zumi_mark");
        // Tested before readiness, so a bought item shows its `zumi_mark` whatever its
        // predecessor's flag says. At most one of the three marks is on for a main item.
        if (m.mainItemBuyFlgArray[static_cast<size_t>(i)] == 1) {
            setVisible(zumi, true);
            setVisible(fuka, false);
            setVisible(lock, false);
        } else if (ShopPro::isMainItemReady(m.mainItemBuyFlgArray, i)) {
            setVisible(zumi, false);
            setVisible(fuka, false);
            setVisible(lock, !ShopPro::isMainItemUnlocked(m.tapCount, i));
        } else {
            // While the predecessor is not bought, the cover alone shows; the lock, which stands
            // for missing taps, comes in only after that.
            setVisible(zumi, false);
            setVisible(fuka, true);
            setVisible(lock, false);
        }
    }
    for (int32_t f = 0; f < static_cast<int32_t>(floorArray.size()); ++f) {
        bool open = m.floorOpenFlgArray[static_cast<size_t>(f)] == 1;
        setVisible(floorArray[static_cast<size_t>(f)]->getChildByName("fuka_mark"), !open);
        for (int32_t j = 0; j < FLOOR_ITEM_MAX; ++j) {
            auto icon = floorItemIcon(f, j);
            if (!icon) continue;
            setVisible(icon->getChildByName("fuka_mark"), !open);
            // Cover and lock are independent here, unlike on the main items: a closed floor with
            // too few devices shows both.
            setVisible(icon->getChildByName("lock_mark"), !isUnlockItem(f, j));
            setVisible(icon->getChildByName("zumi_mark"),
                       m.floorItemBuyFlgArray[static_cast<size_t>(f)][static_cast<size_t>(j)] == 1);
        }
    }
}

bool ShopScene::isUnlockItem(int32_t floorNo, int32_t itemNo) const {
    // The limit is the full size of Main's array, not the screen's own FLOOR_NUM_MAX, so floors
    // without a row get a real answer too.
    if (floorNo < 0 || floorNo >= GamePro::FLOOR_NUM_MAX) return false;
    return ShopPro::isUnlockItem(main().souchiNumArray[static_cast<size_t>(floorNo)], itemNo);
}

// ---- taps on the icons: a release within 10 units of the press opens ----

void ShopScene::_mainItemDown(int32_t i, const rt::Event& e) {
    if (!ShopPro::isMainItemReady(main().mainItemBuyFlgArray, i)) return;
    floorTapFlg = 1;
    floorTapY = rt::toInt32(e.stageY);
}

void ShopScene::_floorItemDown(int32_t, int32_t, const rt::Event& e) {
    floorTapFlg = 1;
    floorTapY = rt::toInt32(e.stageY);
}

bool ShopScene::releasedAsTap(const rt::Event& e) {
    if (floorTapFlg == 0) return false;
    if (!withinTap(floorTapY, e.stageY)) {
        floorTapFlg = 0;
        return false;
    }
    return true;  // and floorTapFlg stays 1
}

void ShopScene::_mainItemUp(int32_t i, const rt::Event& e) {
    if (!releasedAsTap(e)) return;
    Main& m = main();
    // Asked again on release because floorTapFlg can still be 1 from an earlier tap, even when
    // _mainItemDown turned the present press away.
    if (!ShopPro::isMainItemReady(m.mainItemBuyFlgArray, i)) return;
    // A bought item is passed as unlocked without looking at the tap count, so its popup describes
    // the effect.
    if (m.mainItemBuyFlgArray[static_cast<size_t>(i)] == 1)
        openMainItemPop(i, 1, 1);
    else
        openMainItemPop(i, ShopPro::isMainItemUnlocked(m.tapCount, i) ? 1 : 0, 0);
    m.playSE("clickSound");
}

void ShopScene::_floorItemUp(int32_t f, int32_t j, const rt::Event& e) {
    if (!releasedAsTap(e)) return;
    Main& m = main();
    // Presses on closed floors are accepted, and it is here that they come to nothing: no popup
    // and no sound.
    if (m.floorOpenFlgArray[static_cast<size_t>(f)] != 1) return;
    openItemPop(f, j, isUnlockItem(f, j) ? 1 : 0,
                m.floorItemBuyFlgArray[static_cast<size_t>(f)][static_cast<size_t>(j)]);
    m.playSE("clickSound");
}

void ShopScene::openItemPop(int32_t floorNo, int32_t itemNo, int32_t unlockFlg, int32_t buyFlg) {
    if (!item_pop) return;
    // Closing parks the popup at x 5000, so each opening has to bring it back.
    item_pop->x = 0;
    item_pop->y = 0;
    item_pop->_open(floorNo, itemNo, unlockFlg, buyFlg);
}

void ShopScene::openMainItemPop(int32_t itemNo, int32_t unlockFlg, int32_t buyFlg) {
    if (!mainItem_pop) return;
    mainItem_pop->x = 0;
    mainItem_pop->y = 0;
    mainItem_pop->_open(itemNo, unlockFlg, buyFlg);
}

void ShopScene::closeItemPop() {
    if (!item_pop) return;
    item_pop->x = 5000;
    item_pop->_close();
}

void ShopScene::closeMainItemPop() {
    if (!mainItem_pop) return;
    mainItem_pop->x = 5000;
    mainItem_pop->_close();
}

// ---- purchases ----

bool ShopScene::buyFloorItem(int32_t floorNo, int32_t itemNo, double itemPrice) {
    // Here the screen's own row count is the limit, so a floor that is not shown cannot be bought
    // from.
    if (floorNo < 0 || floorNo >= FLOOR_NUM_MAX || itemNo < 0 || itemNo >= FLOOR_ITEM_MAX) return false;
    Main& m = main();
    int32_t& bought = m.floorItemBuyFlgArray[static_cast<size_t>(floorNo)][static_cast<size_t>(itemNo)];
    // Both refusals come before any change, so false means that money and flags are untouched.
    // This one makes no sound, unlike buyMainItem.
    if (bought == 1 || !m.checkBuy(itemPrice)) return false;
    m.addMoney(-itemPrice);
    // The flag must be set before the save and before the rates are worked out again, first the
    // floor's and then the total, or the new item would be missing from them.
    bought = 1;
    m.saveFloorItemBuyFlg();
    m.culcFloorMps(floorNo);
    m.culcMps();
    reloadMps();
    return true;
}

bool ShopScene::buyMainItem(int32_t itemNo, double itemPrice) {
    if (itemNo < 0 || itemNo >= MAIN_ITEM_MAX) return false;
    Main& m = main();
    int32_t& bought = m.mainItemBuyFlgArray[static_cast<size_t>(itemNo)];
    if (bought == 1) return false;
    // Only a lack of money beeps; an item already bought is refused silently above.
    if (!m.checkBuy(itemPrice)) {
        m.playSE("beepSound");
        return false;
    }
    m.addMoney(-itemPrice);
    bought = 1;
    m.saveMainItemBuyFlg();
    m.culcMps();  // main items act on taps; the rate stays as it was
    reloadMps();
    return true;
}

// ---- menu and buttons ----

void ShopScene::_data_btn() {
    main().playSE("clickSound");
    main().toData();
}

void ShopScene::_review_btn() {
    main()._review();
}

void ShopScene::_line_btn() {
    // Built on the first tap and reused afterwards, so a player who never taps the button costs
    // nothing. Being added last, it lies above what the screen already holds.
    if (!line_pop) {
        line_pop = std::make_shared<LinePop>(symbols(), "clickSound", "clickSound");
        line_pop->name = "line_pop";
        line_pop->x = 0;
        line_pop->y = 0;
        addChild(line_pop);
    }
    line_pop->popOpen();
}

nlohmann::json ShopScene::fields() const {
    // Not printed: the display objects (each prints itself); lineTapFlg_ and lineTapY_ are left out so recorded
    // outputs stay as they are.
    URNO_NOT_PRINTED(floorArray, line_pop, chara_field, item_pop, mainItem_pop, lineTapFlg_, lineTapY_);
    nlohmann::json j = URNO_FIELDS(sceneNo, stdX, stdY, displayWidth, displaynHeight, stageWidth, stageHeight,
                                   FLOOR_NUM_MAX, MAX_Y, MIN_Y, floorTapFlg, floorTapY, feverStat, gameFlg);
    // Nested under its own key, so the scroll values stay separate from the screen's.
    if (yScroll) j["yScroll"] = yScroll->fields();
    return j;
}

}  // namespace urno
