// The shop screen on a whole launched game: layout and limits, NEW marks and
// their saving, taps versus drags on icons, purchases, the fever notice, the
// invite popup.
#include "ShopFixture.h"

#include "ads/Ad.h"
#include "core/BuildSettings.h"

#include "game/YScroll.h"

using namespace urno;
using namespace shoptest;

namespace {

std::shared_ptr<rt::MovieClip> mark(const std::shared_ptr<rt::MovieClip>& icon, const std::string& name) {
    return icon ? icon->child<rt::MovieClip>(name) : nullptr;
}

int storedFloorCheck(Main& m, int f, int j) {
    return m.data().get("floorItemCheckFlgArray").at(static_cast<size_t>(f)).at(static_cast<size_t>(j)).toInt32();
}

}  // namespace

class ShopSceneTest : public ShopFixture {};

TEST_F(ShopSceneTest, ColumnOfElevenRowsOrFourteenInBossMode) {
    // device screen, boss mode, rows, MAX_Y, MIN_Y, info bar y, menu bar y
    struct Case {
        int w, h, boss, rows, maxY, minY, infoY, menuY;
    } cases[] = {{640, 960, 0, 11, 0, -2226, 0, 760},
                 {640, 960, 1, 14, 0, -2904, 0, 760},
                 {640, 1136, 0, 11, -88, -2138, -88, 848}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + " boss " + std::to_string(c.boss));
        resetWorld();
        launch(c.w, c.h);
        main->bossModeFlg = c.boss;
        toShop();
        auto& s = shop();
        EXPECT_EQ(s.FLOOR_NUM_MAX, c.rows);
        ASSERT_EQ(s.floorArray.size(), static_cast<size_t>(c.rows));
        EXPECT_EQ(s.MAX_Y, c.maxY);
        EXPECT_EQ(s.MIN_Y, c.minY);
        EXPECT_EQ(s.info_bar->y, c.infoY);
        EXPECT_EQ(s.menu_bar->y, c.menuY);
        for (int i = 0; i < c.rows; ++i) {
            auto& row = *s.floorArray[static_cast<size_t>(i)];
            EXPECT_EQ(row.name, "floorArray" + std::to_string(i));
            EXPECT_EQ(row.y, c.maxY + 500 + 226 * i);
            EXPECT_EQ(row.currentFrame(), i + 1);
            EXPECT_EQ(textOf(s.floorArray[static_cast<size_t>(i)], "num_text"), std::to_string(i + 1));
        }
        // The covers end up topmost, the bars above the rows.
        EXPECT_EQ(s.getChildAt(s.numChildren() - 1), s.loading);
        EXPECT_EQ(s.getChildAt(s.numChildren() - 2), s.culc_mc);
        EXPECT_GT(s.getChildIndex(s.info_bar.get()), s.getChildIndex(s.floorArray.back().get()));
        EXPECT_GT(s.getChildIndex(s.item_pop.get()), s.getChildIndex(s.menu_bar.get()));
        EXPECT_FALSE(s.loading->visible);
        EXPECT_FALSE(s.culc_mc->visible);
        EXPECT_TRUE(s.menu_bar->child<rt::DisplayObjectContainer>("shop_btn")->getChildByName("select_mark")->visible);
        EXPECT_FALSE(s.menu_bar->child<rt::DisplayObjectContainer>("game_btn")->getChildByName("select_mark")->visible);
        EXPECT_EQ(main->mainSoundFlg, c.boss == 0 ? 2 : 4);
    }
}

TEST_F(ShopSceneTest, NewMarksShowOnceAndAreSavedAtOnce) {
    launch();
    main->floorOpenFlgArray[0] = 1;
    main->souchiNumArray[0] = 20;
    main->floorItemCheckFlgArray[0][0] = 1;
    main->floorItemCheckFlgArray[0][1] = 1;
    main->mainItemCheckFlgArray[0] = 1;
    toShop();
    auto& s = shop();
    for (auto icon : {s.floorItemIcon(0, 0), s.floorItemIcon(0, 1), s.mainItemIcon(0)}) {
        auto nm = mark(icon, "new_mark");
        ASSERT_TRUE(nm);
        EXPECT_TRUE(nm->visible);
        EXPECT_TRUE(nm->isPlaying());
        EXPECT_GE(nm->currentFrame(), 2);
        EXPECT_FALSE(nm->mouseEnabled);  // never takes the icon's touch
    }
    EXPECT_FALSE(mark(s.floorItemIcon(0, 2), "new_mark")->visible);
    EXPECT_EQ(main->floorItemCheckFlgArray[0][0], 2);
    EXPECT_EQ(main->mainItemCheckFlgArray[0], 2);
    // Written to the store at once, not with the next autosave.
    EXPECT_EQ(storedFloorCheck(*main, 0, 0), 2);
    EXPECT_EQ(storedFloorCheck(*main, 0, 1), 2);
    EXPECT_EQ(main->data().get("mainItemCheckFlgArray").at(0).toInt32(), 2);

    // The mark loops from frame 2 and never falls back to its hidden frame 1.
    frames(40);
    EXPECT_GE(mark(shop().floorItemIcon(0, 0), "new_mark")->currentFrame(), 2);

    toData();
    toShop();
    for (auto icon : {shop().floorItemIcon(0, 0), shop().mainItemIcon(0)}) {
        EXPECT_FALSE(mark(icon, "new_mark")->visible);
        EXPECT_EQ(mark(icon, "new_mark")->currentFrame(), 1);
    }
}

TEST_F(ShopSceneTest, MainItemWaitsForItsPredecessorBeforeNew) {
    launch();
    main->tapCount = 500;
    main->mainItemCheckFlgArray[0] = 1;
    main->mainItemCheckFlgArray[1] = 1;  // 500 taps came before item 0 was bought
    toShop();
    auto icon1 = shop().mainItemIcon(1);
    EXPECT_TRUE(mark(icon1, "fuka_mark")->visible);
    EXPECT_FALSE(mark(icon1, "new_mark")->visible);
    EXPECT_FALSE(mark(icon1, "lock_mark")->visible);
    EXPECT_EQ(main->mainItemCheckFlgArray[1], 1);
    // Item 0 is ready: no cover, no lock (500 taps), NEW.
    auto icon0 = shop().mainItemIcon(0);
    EXPECT_FALSE(mark(icon0, "fuka_mark")->visible);
    EXPECT_FALSE(mark(icon0, "lock_mark")->visible);
    EXPECT_TRUE(mark(icon0, "new_mark")->visible);

    // A tap on the unavailable item opens nothing.
    tap(icon1);
    EXPECT_EQ(shop().mainItem_pop->stat, 0);
    icon0.reset();  // nothing of a screen outlives it
    icon1.reset();

    main->addMoney(5000);
    ASSERT_TRUE(shop().buyMainItem(0, GamePro::getMainItemPrice(0)));
    EXPECT_EQ(main->money, 0);
    EXPECT_EQ(main->data().get("mainItemBuyFlgArray").at(0).toInt32(), 1);

    toData();
    EXPECT_EQ(data().shopInfoFlg, 0);
    frames(1);
    EXPECT_EQ(data().shopInfoFlg, 1);  // the data screen now sees news for item 1
    toShop();
    icon1 = shop().mainItemIcon(1);
    EXPECT_FALSE(mark(icon1, "fuka_mark")->visible);
    EXPECT_TRUE(mark(icon1, "new_mark")->visible);
    EXPECT_EQ(main->mainItemCheckFlgArray[1], 2);
    EXPECT_TRUE(mark(shop().mainItemIcon(0), "zumi_mark")->visible);
    EXPECT_TRUE(mark(shop().mainItemIcon(2), "fuka_mark")->visible);
}

TEST_F(ShopSceneTest, IconMarksFollowFloorDevicesAndPurchases) {
    launch();
    main->floorOpenFlgArray[1] = 1;
    main->souchiNumArray[1] = 20;
    main->floorItemBuyFlgArray[1][0] = 1;
    main->souchiNumArray[2] = 0;  // closed floor
    main->tapCount = 99;
    toShop();
    auto& s = shop();
    // open floor, slot: not-available, locked, bought
    struct Case {
        int floor, slot;
        bool fuka, lock, zumi;
    } cases[] = {{1, 0, false, false, true}, {1, 1, false, false, false}, {1, 2, false, true, false},
                 {2, 0, true, false, false}, {2, 1, true, true, false},   {2, 2, true, true, false}};
    for (const auto& c : cases) {
        auto icon = s.floorItemIcon(c.floor, c.slot);
        EXPECT_EQ(mark(icon, "fuka_mark")->visible, c.fuka) << c.floor << "/" << c.slot;
        EXPECT_EQ(mark(icon, "lock_mark")->visible, c.lock) << c.floor << "/" << c.slot;
        EXPECT_EQ(mark(icon, "zumi_mark")->visible, c.zumi) << c.floor << "/" << c.slot;
    }
    EXPECT_FALSE(s.floorArray[1]->getChildByName("fuka_mark")->visible);
    EXPECT_TRUE(s.floorArray[2]->getChildByName("fuka_mark")->visible);
    // Main item 0 below 100 taps: locked, available.
    EXPECT_TRUE(mark(s.mainItemIcon(0), "lock_mark")->visible);
    EXPECT_FALSE(mark(s.mainItemIcon(0), "fuka_mark")->visible);
}

TEST_F(ShopSceneTest, TenUnitsIsATapElevenIsADrag) {
    launch();
    main->floorOpenFlgArray[0] = 1;
    main->souchiNumArray[0] = 1;
    toShop();
    auto& s = shop();
    auto icon = s.floorItemIcon(0, 1);
    rt::Point p = centre(*icon);
    ASSERT_TRUE(icon->contains(stage().hitTarget(p.x, p.y).get()));

    // 11 units: the column follows the finger and nothing opens.
    stage().pointerDown(p.x, p.y);
    stage().pointerMove(p.x, p.y + 11);
    EXPECT_EQ(s.yScroll->mouseDownFlg, 3);
    stage().pointerUp(p.x, p.y + 11);
    EXPECT_EQ(s.item_pop->stat, 0);
    EXPECT_EQ(s.floorTapFlg, 0);
    frames(30);  // the column springs back to its rest
    ASSERT_EQ(s.chara_field->y, s.MAX_Y);

    // 10 units: a tap; the popup opens on the item and the click sounds.
    clearEvents();
    p = centre(*icon);
    stage().pointerDown(p.x, p.y);
    stage().pointerMove(p.x, p.y + 10);
    stage().pointerUp(p.x, p.y + 10);
    EXPECT_EQ(s.item_pop->stat, 1);
    EXPECT_EQ(s.item_pop->x, 0);
    EXPECT_EQ(s.item_pop->floorNo, 0);
    EXPECT_EQ(s.item_pop->itemNo, 1);
    EXPECT_EQ(s.item_pop->unlockFlg, 0);  // 1 device of 20
    EXPECT_EQ(s.floorTapFlg, 1);          // a successful tap leaves the flag up
    EXPECT_EQ(played("clickSound"), 1);

    // Floor items of a closed floor open nothing.
    s.closeItemPop();
    tap(s.floorItemIcon(3, 0));
    EXPECT_EQ(s.item_pop->stat, 0);
}

TEST_F(ShopSceneTest, AllThreeFloorItemsMultiplyTheFloorBy8000) {
    launch();
    main->floorOpenFlgArray[0] = 1;
    main->souchiNumArray[0] = 100;
    main->culcFloorMps(0);
    main->culcMps();
    double before = main->floorMpsArray[0];
    ASSERT_DOUBLE_EQ(before, 10);
    toShop();
    auto& s = shop();
    main->addMoney(15000000 + 15000 + 150 - main->money);
    for (int j = 0; j < 3; ++j) {
        tap(s.floorItemIcon(0, j));
        ASSERT_EQ(s.item_pop->stat, 1);
        clearEvents();
        tap(s.item_pop->getChildByName("buy_btn"));
        EXPECT_EQ(s.item_pop->stat, 0) << j;
        EXPECT_EQ(s.item_pop->x, 5000);
        EXPECT_EQ(played("buySound"), 1);
        EXPECT_TRUE(mark(s.floorItemIcon(0, j), "zumi_mark")->visible);
        EXPECT_EQ(main->data().get("floorItemBuyFlgArray").at(0).at(static_cast<size_t>(j)).toInt32(), 1);
    }
    EXPECT_DOUBLE_EQ(main->floorMpsArray[0], before * 8000);
    EXPECT_DOUBLE_EQ(main->mps, before * 8000);
    EXPECT_LT(main->money, 1);  // the frames since then paid a little
    EXPECT_EQ(textOf(s.info_bar, "_in.mps_text"), "80,000.0 G/秒");
    // A bought item cannot be bought twice, nor one outside the shown rows.
    main->addMoney(1e20);
    EXPECT_FALSE(s.buyFloorItem(0, 0, 150));
    EXPECT_FALSE(s.buyFloorItem(11, 0, 1));  // boss mode off: 11 rows
    EXPECT_FALSE(s.buyFloorItem(0, 3, 1));
}

TEST_F(ShopSceneTest, RefusedMainItemBeepsAndKeepsEverything) {
    launch();
    main->tapCount = 100;
    main->addMoney(4999);
    toShop();
    auto& s = shop();
    clearEvents();
    EXPECT_FALSE(s.buyMainItem(0, GamePro::getMainItemPrice(0)));
    EXPECT_EQ(played("beepSound"), 1);
    EXPECT_EQ(main->mainItemBuyFlgArray[0], 0);
    EXPECT_FALSE(s.buyMainItem(4, 1));
    main->mainItemBuyFlgArray[0] = 1;
    clearEvents();
    EXPECT_FALSE(s.buyMainItem(0, 1));  // already bought: no beep
    EXPECT_EQ(played("beepSound"), 0);
}

TEST_F(ShopSceneTest, FeverNoticeSoundsOnceAcrossScreens) {
    launch();
    toShop();
    auto& s = shop();
    auto infoMark = [&] { return find(s.menu_bar, "game_btn.info_mark"); };
    frames(3);
    EXPECT_EQ(s.feverStat, 0);
    EXPECT_FALSE(infoMark()->visible);

    clearEvents();
    main->lastFeverTime = main->nowTime - 2400000;  // due from the next frame on
    frames(1);
    EXPECT_EQ(s.feverStat, 1);
    EXPECT_EQ(main->feverInfoFlg, 1);
    EXPECT_EQ(main->data().get("feverInfoFlg").toInt32(), 1);
    EXPECT_EQ(played("infoSound"), 1);
    EXPECT_FALSE(infoMark()->visible);  // the mark comes a frame later
    frames(1);
    EXPECT_TRUE(infoMark()->visible);

    // The data screen shows the mark too, without a second chime.
    clearEvents();
    toData();
    frames(2);
    EXPECT_EQ(data().feverStat, 1);
    EXPECT_TRUE(data().menu_bar->child<rt::DisplayObjectContainer>("game_btn")->getChildByName("info_mark")->visible);
    toShop();
    frames(2);
    EXPECT_EQ(played("infoSound"), 0);
}

TEST_F(ShopSceneTest, OfflineEarningsCoverOneFrameThenPay) {
    launch();
    main->mps = 10;
    main->lastTime = main->nowTime;
    main->toShop();
    for (int i = 0; i < 40 && shop().gameFlg == 0; ++i) frames(1);
    ASSERT_EQ(shop().gameFlg, 1);
    EXPECT_TRUE(shop().culc_mc->visible);  // culcFlg is still 1 at the start
    // A banner whose timer runs shows in chudanFlg that it was paused.
    main->ad_fotter->timerFlg = 1;
    // The launch was a while ago on the virtual clock; offline pay is half
    // the rate for the time since lastTime.
    double moneyBefore = main->money;
    frames(1);
    EXPECT_EQ(main->culcFlg, 2);
    EXPECT_TRUE(shop().culc_mc->visible);
    EXPECT_EQ(main->ad_fotter->chudanFlg, 1) << "the banners pause under the cover";
    frames(1);
    EXPECT_EQ(main->culcFlg, 3);
    EXPECT_FALSE(shop().culc_mc->visible);
    EXPECT_GT(main->money, moneyBefore);
    EXPECT_EQ(main->ad_fotter->chudanFlg, 0) << "and come back once the earnings are paid";
}

TEST_F(ShopSceneTest, RowsOutsideTheBandAreHidden) {
    launch();
    toShop();
    auto& s = shop();
    frames(1);
    // Band 80..760: rows 0 and 1 (500..952) partly inside, row 2 at 952 below.
    EXPECT_TRUE(s.chara_field->visible);
    EXPECT_TRUE(s.floorArray[0]->visible);
    EXPECT_TRUE(s.floorArray[1]->visible);
    EXPECT_FALSE(s.floorArray[2]->visible);
    s.chara_field->y = -600;  // scrolled: the head is under the info bar
    s.yScroll->relocate();
    frames(1);
    EXPECT_FALSE(s.chara_field->visible);
    EXPECT_TRUE(s.floorArray[2]->visible);
}

TEST_F(ShopSceneTest, InvitePopupOpensAfterItsAnimation) {
    launch();
    toShop();
    auto& s = shop();
    auto line = s.chara_field->getChildByName("line_btn");
    // A drag that starts and ends on the button is no tap.
    rt::Point p = centre(*line);
    stage().pointerDown(p.x, p.y);
    stage().pointerMove(p.x, p.y - 40);
    stage().pointerUp(p.x, p.y - 40);
    EXPECT_FALSE(s.line_pop);
    s.yScroll->setStdPosition();

    clearEvents();
    tap(s.chara_field->getChildByName("line_btn"));
    ASSERT_TRUE(s.line_pop);
    EXPECT_EQ(s.line_pop->name, "line_pop");
    EXPECT_EQ(s.getChildAt(s.numChildren() - 1), s.line_pop);
    EXPECT_EQ(s.line_pop->stat, 1);
    EXPECT_EQ(s.line_pop->currentFrame(), 2);
    EXPECT_EQ(played("clickSound"), 1);
    auto dialog = s.line_pop->child<rt::DisplayObjectContainer>("dialogMC");
    auto add = dialog->getChildByName("addBtn");
    // Before the animation ends the buttons do nothing.
    tap(add);
    EXPECT_TRUE(opened.empty());
    frames(7);
    EXPECT_EQ(s.line_pop->currentFrame(), 9);
    frames(3);
    EXPECT_EQ(s.line_pop->currentFrame(), 9);  // it stops on its last frame
    tap(add);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], BuildSettings::shippedPage(runtime, "no-server.html")) << "no server, no broken invite page";
    main->domain = "app.maker.test";
    tap(add);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], "https://app.maker.test/qx-friend?63-banner");
    EXPECT_EQ(s.line_pop->stat, 1);  // stays open
    tap(dialog->getChildByName("backBtn"));
    EXPECT_EQ(s.line_pop->stat, 0);
    EXPECT_FALSE(s.line_pop->visible);
    EXPECT_EQ(s.line_pop->x, 3000);
    // Reopened by the next tap.
    tap(s.chara_field->getChildByName("line_btn"));
    EXPECT_EQ(s.line_pop->stat, 1);
    EXPECT_EQ(s.line_pop->x, 0);
}

TEST_F(ShopSceneTest, ButtonsAndMenu) {
    launch();
    toShop();
    auto& s = shop();
    // A build without servers opens the pages shipped with the game...
    tap(find(s.info_bar, "_in.p_btn"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], BuildSettings::shippedPage(runtime, "privacy.html"));
    tap(s.chara_field->getChildByName("review_btn"));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], BuildSettings::shippedPage(runtime, "no-server.html"));
    // ...and one given its servers opens theirs.
    main->web_host = "www.maker.test";
    main->domain = "app.maker.test";
    tap(find(s.info_bar, "_in.p_btn"));
    tap(s.chara_field->getChildByName("review_btn"));
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[2], "http://www.maker.test/app_p/privacy.html");
    EXPECT_EQ(opened[3], "http://app.maker.test/api_v1/review.php?app_id=63");
    // The shop button does nothing here; the data button leaves.
    tap(s.menu_bar->getChildByName("shop_btn"));
    EXPECT_TRUE(main->shopScene);
    clearEvents();
    tap(s.menu_bar->getChildByName("data_btn"));
    EXPECT_FALSE(main->shopScene);
    EXPECT_TRUE(main->dataScene);
    EXPECT_EQ(played("clickSound"), 1);
}

TEST_F(ShopSceneTest, RemovalDetachesEverything) {
    launch();
    main->floorOpenFlgArray[0] = 1;
    toShop();
    auto keep = shopPtr();
    tap(keep->chara_field->getChildByName("line_btn"));
    keep->openItemPop(0, 0, 1, 0);
    main->toData();
    EXPECT_EQ(keep->gameFlg, 0);
    EXPECT_FALSE(keep->line_pop);
    EXPECT_EQ(keep->item_pop->stat, 0);
    EXPECT_EQ(keep->item_pop->x, 5000);
    // A press on the dropped screen's icon reaches nothing.
    auto icon = keep->floorItemIcon(0, 0);
    rt::Event down(rt::Event::MOUSE_DOWN, true);
    icon->dispatchEvent(down);
    EXPECT_EQ(keep->floorTapFlg, 0);
}
