/*
 * Plays the real game screen on a virtual clock and checks what a player would meet, from the
 * loading cover to boss mode. Apart from the table of scroll limits, each test launches its own
 * game, brings it to a stage with the fixture's helpers, and acts by calling the scene's handlers
 * or by sending pointer events through the stage. Handlers change flags at once, while animations,
 * glides and timed switches need frames(), so exact frame counts are part of what is checked.
 */
#include "GameFixture.h"

#include "ads/Ad.h"

using namespace urno;
using namespace gamescreen;

// At MIN_Y the last row ends where the menu bar begins, 200 units above the screen's lower edge.
// For 11 rows on 1136: -88 + 1136 - 200 - 500 - 11 * 226 = -2138. One row on 960 would give 34,
// which is below the rest position, so the table expects 0 and the column cannot scroll.
TEST(GameSceneMinY, Table) {
    // columns: device screen, rows shown, MIN_Y
    struct Row {
        int stdY, displaynHeight, rows, minY;
    } rows[] = {
        {-88, 1136, 11, -2138}, {-88, 1136, 14, -2816}, {0, 960, 11, -2226}, {0, 960, 14, -2904}, {0, 960, 1, 0}};
    for (const auto& r : rows)
        EXPECT_EQ(GameScene::computeMinY(r.rows, r.stdY, r.displaynHeight), r.minY)
            << r.displaynHeight << " " << r.rows;
}

class GameSceneTest : public GameFixture {};

TEST_F(GameSceneTest, BuildsElevenRowsBottomUpUnderTheLoadingCover) {
    launch(640, 1136);
    auto& s = scene();
    EXPECT_EQ(s.FLOOR_NUM_MAX, 11);
    EXPECT_EQ(s.MAX_Y, -88);
    EXPECT_EQ(s.MIN_Y, -2138);
    ASSERT_EQ(s.floorArray.size(), 11u);
    // Row 0 starts under the 500 unit field at -88 + 500 = 412 and row 10 at 2672, so a larger
    // index lies further down the screen.
    for (int i = 0; i < 11; ++i) {
        auto& f = *s.floorArray[static_cast<size_t>(i)];
        auto& b = *s.floorBtnArray[static_cast<size_t>(i)];
        EXPECT_EQ(f.name, "floorArray" + std::to_string(i));
        EXPECT_EQ(f.y, -88 + 500 + 226 * i);
        EXPECT_EQ(b.x, 320);
        EXPECT_EQ(b.y, f.y + 113);
        // Each row is drawn in front of the one below it, the tap areas above all rows.
        if (i > 0) {
            // A lower child index is drawn further back, so row 0 ends up as the frontmost row.
            EXPECT_LT(s.getChildIndex(&f), s.getChildIndex(s.floorArray[static_cast<size_t>(i - 1)].get()));
        }
        // Row 0 has the highest index of the rows, so being above it means being above them all.
        EXPECT_GT(s.getChildIndex(&b), s.getChildIndex(s.floorArray[0].get()));
    }
    // The 1136 screen has 88 units more than the 960 layout at each end: the info bar moves up by
    // 88 and the menu bar down by 88.
    EXPECT_EQ(s.info_bar->y, -88);
    EXPECT_EQ(s.menu_bar->y, 760 + 88);
    EXPECT_EQ(s.getChildAt(s.numChildren() - 1), s.loading);
    EXPECT_EQ(s.getChildAt(s.numChildren() - 2), s.culc_mc);
    EXPECT_LT(s.getChildIndex(s.op_pop.get()), s.getChildIndex(s.title_eff.get()));
    EXPECT_GT(s.getChildIndex(s.tuto_pop.get()), s.getChildIndex(s.help_pop.get()));
    // No frame has run since launch, so the screen has not started yet and the loading cover is
    // still up.
    EXPECT_EQ(s.gameFlg, 0);
    EXPECT_TRUE(s.loading->visible);
}

TEST_F(GameSceneTest, OfflineEarningsCoverOneFrameThenPay) {
    launch();
    main->gameStartFlg = 1;  // a return: the first start pays nothing
    main->tutoFlg = 5;
    main->mps = 10;
    main->lastTime = main->nowTime;
    main->ad_fotter->timerFlg = 1;  // a banner whose timer runs shows in chudanFlg that it was paused
    auto& s = scene();
    // culcFlg goes from 1 to 2 when the cover goes up and to 3 when the money is paid. The loop
    // stops at the first change, so that the single covered frame can be looked at.
    for (int i = 0; i < 40 && main->culcFlg == 1; ++i) frames(1);
    ASSERT_EQ(main->culcFlg, 2);
    EXPECT_TRUE(s.culc_mc->visible);
    EXPECT_EQ(main->ad_fotter->chudanFlg, 1) << "the banners pause under the cover";
    double moneyBefore = main->money;
    frames(1);
    EXPECT_EQ(main->culcFlg, 3);
    EXPECT_FALSE(s.culc_mc->visible);
    EXPECT_GT(main->money, moneyBefore);
    EXPECT_EQ(main->ad_fotter->chudanFlg, 0) << "and come back once the earnings are paid";
}

TEST_F(GameSceneTest, FirstRunFromTheOpeningThroughTheTutorial) {
    start();
    auto& s = scene();
    // Opening up, no skip button on the very first run, opening music selected.
    EXPECT_FALSE(s.loading->visible);
    EXPECT_EQ(s.op_pop->stat, 1);
    EXPECT_EQ(s.op_pop->x, 0);
    EXPECT_FALSE(s.op_pop->skip_btn->visible);
    EXPECT_EQ(main->mainSoundFlg, 1);
    EXPECT_EQ(main->gameStartFlg, 1);
    EXPECT_EQ(main->culcFlg, 3);
    // The screen's work waits while the opening is up.
    double money = main->money;
    // Both the shown text and the balance are compared, since either could move without the other.
    frames(5);
    EXPECT_EQ(s.info_bar->money_text->text(), "0 G");
    EXPECT_EQ(money, main->money);

    playThroughOpening();
    EXPECT_EQ(main->opPlayFlg, 1);
    EXPECT_EQ(main->mainSoundFlg, 2);
    EXPECT_EQ(s.op_pop->x, 5000);
    EXPECT_TRUE(s.title_eff->visible);
    // Stage 0: the tutorial popup on page 0.
    EXPECT_EQ(main->tutoFlg, 0);
    EXPECT_EQ(s.tuto_pop->stat, 1);
    EXPECT_EQ(s.tuto_pop->currentFrame(), 1);
    s.tuto_pop->_close_btn();
    // Stage 1: the first pointer, until a tap finds 15 G.
    EXPECT_EQ(main->tutoFlg, 1);
    EXPECT_EQ(main->data().get("tutoFlg").toInt32(), 1);
    EXPECT_TRUE(s.tuto_mc1->visible);
    // With 14 G the tap leaves the stage at 1; one more G and a second tap move it on. The first
    // tap still counts, which is why tapCount is 2 below.
    main->addMoney(14);
    s.mainTap();
    EXPECT_EQ(main->tutoFlg, 1);
    main->addMoney(1);
    s.mainTap();
    EXPECT_EQ(main->tutoFlg, 2);
    EXPECT_FALSE(s.tuto_mc1->visible);
    EXPECT_TRUE(s.tuto_mc2->visible);
    EXPECT_EQ(main->tapCount, 2);
    // Stage 2: buying a device.
    EXPECT_TRUE(s.lvUpFloor(0));
    EXPECT_EQ(main->tutoFlg, 3);
    EXPECT_FALSE(s.tuto_mc2->visible);
    // Stage 3: 72 frames of the screen's work, stage 4 on the 73rd.
    frames(72);
    EXPECT_EQ(main->tutoFlg, 3);
    frames(1);
    EXPECT_EQ(main->tutoFlg, 4);
    EXPECT_EQ(s.tuto_pop->currentFrame(), 5);
    EXPECT_EQ(s.tuto_pop->stat, 1);
    s.tuto_pop->_close_btn();
    EXPECT_EQ(main->tutoFlg, 5);
    EXPECT_EQ(s.tuto_pop->stat, 0);
}

// Records the film frame of each halt and checks both sides of a press: at a halt three frames
// pass without movement until the press, and elsewhere a press must not stop the film.
TEST_F(GameSceneTest, OpeningWaitsAtEachStillPictureForAPress) {
    start();
    auto& op = *scene().op_pop;
    std::vector<int> waits;
    for (int i = 0; i < 1000 && !op.start_btn->visible; ++i) {
        frames(1);
        if (op.waitFlg == 1) {
            waits.push_back(op.op_mc->currentFrame());
            // A press between waits does nothing; at a wait it plays on.
            frames(3);
            EXPECT_EQ(op.op_mc->currentFrame(), waits.back());
            op._op_mc_down();
            EXPECT_EQ(op.waitFlg, 0);
        } else {
            // Read before the press, so that the last frame, where the film has rightly stopped
            // playing, can be told apart from an unwanted halt.
            int at = op.op_mc->currentFrame();
            op._op_mc_down();
            EXPECT_TRUE(op.op_mc->isPlaying() || at == OpPop::OP_LAST_FRAME) << at;
        }
    }
    // Neighbouring numbers such as 133 and 134, or 197 to 204, are stills that each need a press
    // of their own: the film moves one frame and halts again.
    EXPECT_EQ(waits, (std::vector<int>{102, 133, 134, 144, 154, 197, 198, 199, 200, 201, 202, 203, 204}));
    EXPECT_EQ(op.op_mc->currentFrame(), 479);
    EXPECT_FALSE(op.op_mc->isPlaying());
    EXPECT_FALSE(op.skip_btn->visible);
}

TEST_F(GameSceneTest, SkipFromTheSecondRunOn) {
    start();
    playThroughOpening();
    // Closing page 0 saves stage 1, which the second run must pick up; the pointer check at the
    // end depends on it.
    scene().tuto_pop->_close_btn();
    relaunch();
    for (int i = 0; i < 40 && scene().gameFlg == 0; ++i) frames(1);
    auto& op = *scene().op_pop;
    EXPECT_TRUE(op.skip_btn->visible);
    // With no presses the film has halted at frame 102 by now, so the skip is tried from a still
    // picture.
    frames(150);
    EXPECT_EQ(main->mainSoundFlg, 1);
    op._skip_btn();
    EXPECT_EQ(op.op_mc->currentFrame(), 479);
    EXPECT_TRUE(op.start_btn->visible);
    EXPECT_FALSE(op.skip_btn->visible);
    // The skip silences the opening music, flag 1 to 0, and the start button then selects the
    // game's music, flag 2.
    EXPECT_EQ(main->mainSoundFlg, 0);
    EXPECT_FALSE(op.op_mc->mouseEnabled);
    op._start_btn();
    EXPECT_EQ(main->mainSoundFlg, 2);
    // Stage 1 goes on where it was left.
    EXPECT_TRUE(scene().tuto_mc1->visible);
}

TEST_F(GameSceneTest, ShopAndDataRefusedUntilTheTutorialIsOver) {
    start();
    playThroughOpening();
    auto& s = scene();
    s._shop_btn();
    s._data_btn();
    // The unchanged game scene is what shows the refusal, because this host's makeShopScene gives
    // null in any case.
    EXPECT_EQ(main->gameScene.get(), &s);
    EXPECT_EQ(main->shopScene, nullptr);
}

TEST_F(GameSceneTest, FloorTapOpensWithinTenUnitsOnly) {
    start();
    playThroughOpening();
    auto& s = scene();
    auto& btn = *s.floorBtnArray[0];
    rt::Point p = centre(btn);
    // The handlers are called directly, so the tutorial popup, still open at this point, does not
    // take the touch. A release 11 units away is refused and uses up the press; one exactly 10
    // away still counts as a tap.
    s._floorBtnDown(0, p.y);
    s._floorBtnUp(0, p.y + 11);
    EXPECT_EQ(s.floor_pop->stat, 0);
    s._floorBtnUp(0, p.y);  // the next release needs a new press
    EXPECT_EQ(s.floor_pop->stat, 0);
    s._floorBtnDown(0, p.y);
    s._floorBtnUp(0, p.y + 10);
    EXPECT_EQ(s.floor_pop->stat, 1);
    EXPECT_EQ(s.floor_pop->x, 0);
    EXPECT_EQ(s.floor_pop->floorNo, 0);
}

TEST_F(GameSceneTest, DragStartingOnARowScrollsAndOpensNothing) {
    start();
    playThroughOpening();
    auto& s = scene();
    // Real pointer events go to the frontmost object, so the tutorial popup has to be closed
    // before a touch can reach the rows.
    s.tuto_pop->_close_btn();
    rt::Point p = centre(*s.floorBtnArray[1]);
    ASSERT_EQ(stage().hitTarget(p.x, p.y)->parent(), s.floorBtnArray[1].get());
    stage().pointerDown(p.x, p.y);
    // The first move of 30 is past the ten unit limit and carries its whole distance, and the
    // second adds 30 more. The field goes from -88 to -148 and row 0 from 412 to 352. No frame
    // runs before the checks, so the glide has not added to this yet.
    stage().pointerMove(p.x, p.y - 30);
    stage().pointerMove(p.x, p.y - 60);
    stage().pointerUp(p.x, p.y - 60);
    EXPECT_EQ(s.floor_pop->stat, 0);
    EXPECT_EQ(s.chara_field->y, s.MAX_Y - 60);
    EXPECT_EQ(s.floorArray[0]->y, s.MAX_Y - 60 + 500);
    // A plain tap on the same row opens it.
    frames(200);
    p = centre(*s.floorBtnArray[1]);
    stage().pointerDown(p.x, p.y);
    stage().pointerUp(p.x, p.y);
    EXPECT_EQ(s.floor_pop->stat, 1);
    EXPECT_EQ(s.floor_pop->floorNo, 1);
}

TEST_F(GameSceneTest, FirstDeviceOpensTheFloorAndClosesThePopup) {
    start();
    playThroughOpening();
    auto& s = scene();
    finishTutorial();
    // Floor 1 has no device yet, so the popup hides its name and level and shows the fuka_mark
    // instead.
    s.openFloorPop(1);
    auto& pop = *s.floor_pop;
    EXPECT_EQ(pop.name_text->text(), "?????????");
    EXPECT_TRUE(pop.fuka_mark->visible);
    EXPECT_FALSE(pop.lv_text->visible);
    main->addMoney(1000 - main->money);
    pop._buy_btn();
    // The first device closes the popup by itself, while purchases on a floor that is already open
    // leave it up.
    EXPECT_EQ(pop.stat, 0);
    EXPECT_EQ(pop.x, 5000);
    EXPECT_EQ(main->floorOpenFlgArray[1], 1);
    EXPECT_EQ(main->souchiNumArray[1], 1);
    auto& row = *s.floorArray[1];
    EXPECT_EQ(row.openAnimeFlg, 1);
    // The closed picture stays in view at first, since the opening animation is run by later
    // frames.
    EXPECT_TRUE(row.closedBM->visible);
    EXPECT_EQ(main->floorItemCheckFlgArray[1][0], 1);
    frames(1);
    EXPECT_EQ(s.shopInfoFlg, 1);  // the news mark within a frame
}

TEST_F(GameSceneTest, OpeningAnimationWaitsForTheRowToBeOnScreen) {
    start();
    playThroughOpening();
    auto& s = scene();
    finishTutorial();
    main->addMoney(1e12);
    // Floor 9 lies far below the band at rest.
    ASSERT_FALSE(s.inBand(s.floorArray[9]->y));
    ASSERT_TRUE(s.lvUpFloor(9));
    frames(30);
    EXPECT_EQ(s.floorArray[9]->closedBMCnt, 0);
    EXPECT_FALSE(s.floorArray[9]->visible);
    // Moving the lead by hand leaves the rows behind until relocate() brings them along. Row 9
    // then stands at -2138 + 500 + 2034 = 396, inside the band, and the lead is exactly on its
    // limit, so no spring-back moves it.
    s.chara_field->y = s.MIN_Y;
    s.yScroll->relocate();
    frames(2);
    EXPECT_TRUE(s.floorArray[9]->visible);
    // Two frames give a count of 1, so one of them passes before the animation begins to count.
    EXPECT_EQ(s.floorArray[9]->closedBMCnt, 1);
}

TEST_F(GameSceneTest, DeviceCountsUnlockTheFloorItems) {
    start();
    playThroughOpening();
    auto& s = scene();
    finishTutorial();
    main->addMoney(1e15);
    // columns: devices bought so far on floor 2, news states of its three slots
    struct Row {
        int devices;
        std::array<int32_t, 3> news;
    } rows[] = {{1, {1, 0, 0}}, {19, {1, 0, 0}}, {20, {1, 1, 0}}, {99, {1, 1, 0}}, {100, {1, 1, 1}}};
    int bought = 0;
    for (const auto& r : rows) {
        while (bought < r.devices) {
            ASSERT_TRUE(s.lvUpFloor(2));
            ++bought;
        }
        EXPECT_EQ(main->floorItemCheckFlgArray[2], r.news) << r.devices;
    }
    EXPECT_EQ(s.floorArray[2]->floorLv, 100);
    // dispSouchiNum stands at 27 after 100 purchases, so it does not follow the device count one
    // for one.
    EXPECT_EQ(s.floorArray[2]->dispSouchiNum, 27);
}

TEST_F(GameSceneTest, PurchaseRefusalsChangeNothing) {
    start();
    auto& s = scene();
    // One G short of the 15 that buy this device in the tutorial. The indices -1 and 11 lie on
    // either side of the valid 0 to 10.
    main->addMoney(14 - main->money);
    EXPECT_FALSE(s.lvUpFloor(0));
    EXPECT_FALSE(s.lvUpFloor(-1));
    EXPECT_FALSE(s.lvUpFloor(11));  // not shown before boss mode
    EXPECT_EQ(main->souchiNumArray[0], 0);
    EXPECT_EQ(main->money, 14);
}

TEST_F(GameSceneTest, FloorPopShakesAndDimsWithTheBalance) {
    start();
    playThroughOpening();
    auto& s = scene();
    finishTutorial();
    s.openFloorPop(0);
    auto& pop = *s.floor_pop;
    EXPECT_EQ(pop.lv_text->text(), "1個");
    // Adding the negative balance brings it to zero, so the price cannot be met and the button
    // dims to 0.6 on the next frame.
    main->addMoney(-main->money);
    frames(1);
    EXPECT_FLOAT_EQ(pop.buy_btn->colorTransform.r, 0.6f);
    pop._buy_btn();
    EXPECT_EQ(pop.failFlg, 1);
    EXPECT_EQ(pop.price_text->textColor(), 0xFF0000u);
    int prev = pop.preRndNum;
    // For 12 frames the price jumps between corners 3 units off its standard place on both axes,
    // and preRndNum must differ from the frame before, so the text visibly moves each time. The
    // 13th frame restores place and colour.
    for (int i = 0; i < 12; ++i) {
        frames(1);
        EXPECT_NE(pop.preRndNum, prev);
        prev = pop.preRndNum;
        EXPECT_EQ(std::abs(pop.price_text->x - pop.PRICE_TEXT_STDX), 3);
        EXPECT_EQ(std::abs(pop.price_text->y - pop.PRICE_TEXT_STDY), 3);
    }
    frames(1);
    EXPECT_EQ(pop.failFlg, 0);
    EXPECT_EQ(pop.price_text->x, pop.PRICE_TEXT_STDX);
    EXPECT_EQ(pop.price_text->textColor(), 0xFFFFFFu);
    // The button lights up on the first frame the balance reaches the price.
    main->addMoney(pop.souchiPrice - 0.5);
    frames(1);
    EXPECT_FLOAT_EQ(pop.buy_btn->colorTransform.r, 0.6f);
    main->addMoney(0.5);
    frames(1);
    EXPECT_FLOAT_EQ(pop.buy_btn->colorTransform.r, 1.0f);
    // Two purchases on an open floor, then close.
    main->addMoney(1000);
    pop._buy_btn();
    pop._buy_btn();
    // levelUp counts the purchases made in this popup and goes back to 0 on closing. The total of
    // 3 includes the device bought in the tutorial.
    EXPECT_EQ(pop.levelUp, 2);
    EXPECT_EQ(main->souchiNumArray[0], 3);
    EXPECT_EQ(pop.lv_text->text(), "3個");
    EXPECT_EQ(pop.price_text->text(), "23 G");
    EXPECT_EQ(pop.seisan_text->text(), "0.1 G/秒");
    EXPECT_TRUE(pop.up_eff->visible);
    pop._close_btn();
    EXPECT_EQ(pop.levelUp, 0);
    EXPECT_EQ(pop.stat, 0);
}

TEST_F(GameSceneTest, BossModeSeventyFourFramesAfterFloorTen) {
    start();
    playThroughOpening();
    auto& s = scene();
    finishTutorial();
    main->addMoney(1e30);
    // Floor 10 is the last of the eleven rows. Its first device sets and saves boss mode at once,
    // while the scene itself is replaced later.
    s.lvUpFloor(10);
    EXPECT_EQ(main->bossModeFlg, 1);
    EXPECT_EQ(main->data().get("bossModeFlg").toInt32(), 1);
    EXPECT_EQ(s.gotoBossModeFlg, 1);
    // Until the switch the menu, the help button and the tap areas are refused.
    s._game_btn();
    s._shop_btn();
    s._floorBtnDown(0, 500);
    EXPECT_EQ(s.floorTapFlg, 0);
    EXPECT_EQ(main->shopScene, nullptr);
    // Holding the pointer keeps the old scene alive through the switch, so the comparison is
    // between two living objects and the reference s stays valid.
    auto before = main->gameScene;
    frames(73);
    EXPECT_EQ(main->gameScene, before);
    frames(1);
    ASSERT_NE(main->gameScene, before);
    auto& boss = scene();
    EXPECT_EQ(boss.FLOOR_NUM_MAX, 14);
    EXPECT_EQ(boss.floorArray.size(), 14u);
    // Three more rows lower the limit by 3 * 226 = 678, from -2138 to -2816.
    EXPECT_EQ(boss.MIN_Y, -2816);
    // The switch clears opPlayFlg, so the opening plays again in the new scene, this time with a
    // skip button. Its start button then selects music 4 in place of 2.
    EXPECT_EQ(main->opPlayFlg, 0);
    for (int i = 0; i < 40 && boss.gameFlg == 0; ++i) frames(1);
    EXPECT_EQ(boss.op_pop->stat, 1);
    EXPECT_TRUE(boss.op_pop->skip_btn->visible);
    boss.op_pop->_skip_btn();
    boss.op_pop->_start_btn();
    EXPECT_EQ(main->mainSoundFlg, 4);
    EXPECT_EQ(boss.floorArray[10]->openedFlg, 1);
}

TEST_F(GameSceneTest, VisibleBandHidesRowsAndSparesTheirWork) {
    start();
    playThroughOpening();
    auto& s = scene();
    finishTutorial();
    frames(1);
    // 640 x 1136: the band runs from -8 to 848.
    for (int i = 0; i < s.FLOOR_NUM_MAX; ++i) {
        double y = s.floorArray[static_cast<size_t>(i)]->y;
        bool want = y + 226 >= -8 && y <= 848;
        EXPECT_EQ(s.floorArray[static_cast<size_t>(i)]->visible, want) << i;
        EXPECT_EQ(s.floorBtnArray[static_cast<size_t>(i)]->visible, want) << i;
    }
    s.chara_field->y = -88 - 430;
    s.yScroll->relocate();
    frames(1);
    EXPECT_FALSE(s.chara_field->visible);  // -518 + 500 < -8
}

TEST_F(GameSceneTest, SoundButtonTogglesTheMute) {
    start();
    playThroughOpening();
    auto& s = scene();
    EXPECT_EQ(s.sound_btn->currentFrame(), 1);
    s._sound_btn();
    EXPECT_EQ(main->soundNg, 1);
    EXPECT_EQ(s.sound_btn->currentFrame(), 2);
    s._sound_btn();
    EXPECT_EQ(main->soundNg, 0);
    EXPECT_EQ(s.sound_btn->currentFrame(), 1);
}

TEST_F(GameSceneTest, InfoBarLetsTouchesThroughButNotOnItsButtons) {
    start();
    auto& s = scene();
    // These covers reach up to y -100, over the info bar at -88, and would take the touches meant
    // for it.
    s.loading->visible = false;
    s.op_pop->visible = false;
    s.culc_mc->visible = false;
    auto& bar = *s.info_bar;
    // The bar's plate, its texts: the touch reaches the pot field beneath.
    for (auto& o : {rt::DisplayObjectPtr(bar.money_text), rt::DisplayObjectPtr(bar.mps_text)}) {
        rt::Point t = centre(*o);
        auto hit = stage().hitTarget(t.x, t.y);
        EXPECT_TRUE(s.chara_field->contains(hit.get())) << hit->name;
    }
    for (auto& b : {bar.p_btn, bar.jisha_icon}) {
        rt::Point c = centre(*b);
        auto hit = stage().hitTarget(c.x, c.y);
        // The touch may land on the button itself or on the rectangle inside it, so both are
        // accepted.
        EXPECT_TRUE(hit.get() == b.get() || hit->parent() == b.get()) << hit->name;
    }
}

TEST_F(GameSceneTest, EveryPartDescribesItsFields) {
    // The runner prints these for every object it is asked about.
    start();
    auto& s = scene();
    // On a non-const json object, operator[] adds a null for a missing key, so a renamed field
    // shows up as a failed comparison.
    nlohmann::json j = s.fields();
    EXPECT_EQ(j["FLOOR_NUM_MAX"], 11);
    EXPECT_EQ(j["feverStat"], 0);
    EXPECT_EQ(j["yScroll"]["MIN_Y"], -2138);
    EXPECT_EQ(s.floorArray[0]->fields()["myNumber"], 0);
    EXPECT_EQ(s.floorArray[0]->souchiArray[3]->fields()["myNumber"], 3);
    // This number is not the array index: entry 4 has urnoNum 7.
    EXPECT_EQ(s.floorArray[0]->yushaArray[4]->fields()["urnoNum"], 7);
    EXPECT_EQ(s.floorArray[0]->coinEffArray[19]->fields()["DISP_CNT_MAX"], 24);
    EXPECT_EQ(s.floorBtnArray[5]->fields()["myNumber"], 5);
    EXPECT_EQ(s.floor_pop->fields()["FAIL_DISP_CNT_MAX"], 12);
    EXPECT_EQ(s.op_pop->fields()["stat"], 1);
    EXPECT_EQ(s.tuto_pop->fields()["stat"], 1);  // stage 0 waits behind the opening
    EXPECT_EQ(s.help_pop->fields()["stat"], 0);
    // dump() throws on text that is not valid UTF-8, so this also checks the strings among the
    // fields.
    EXPECT_FALSE(j.dump().empty());
}
