// The data screen on a whole launched game: level and title, the seven
// statistics following the state frame by frame, the news marks, buttons.
#include "ShopFixture.h"

#include "ads/Ad.h"
#include "core/BuildSettings.h"
#include "core/MyUtil.h"

using namespace urno;
using namespace shoptest;

class DataSceneTest : public ShopFixture {};

// The level is the highest index set in floorOpenFlgArray, not the number of open floors: {0, 7}
// opens two floors and gives Lv7, and an empty list gives Lv0.
TEST_F(DataSceneTest, LevelAndTitleFollowTheHighestOpenFloor) {
    // open floors, level text, title
    struct Case {
        std::vector<int> open;
        const char* lv;
        const char* title;
    } cases[] = {{{}, "Lv0", "しょしんしゃ"},
                 {{0, 1, 2, 3, 4}, "Lv4", "ポルターガイスト級"},
                 {{13}, "Lv13", "創造神オメテオトル"},
                 {{0, 7}, "Lv7", "魔王とか余裕で勝てる系"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lv);
        // Each case needs a new world: floor 13 left open by the third case would turn the fourth
        // one's Lv7 into Lv13.
        resetWorld();
        launch();
        for (int f : c.open) main->floorOpenFlgArray[static_cast<size_t>(f)] = 1;
        toData();
        EXPECT_EQ(textOf(main->dataScene, "chLv_text"), c.lv);
        EXPECT_EQ(textOf(main->dataScene, "shougou_text"), c.title);
    }
    // Worked out once per visit.
    main->floorOpenFlgArray[10] = 1;
    // Floor 10 is above the last case's 7, so a level worked out again during these frames would
    // read Lv10.
    frames(2);
    EXPECT_EQ(textOf(main->dataScene, "chLv_text"), "Lv7");
}

TEST_F(DataSceneTest, OfflineEarningsCoverOneFrameThenPay) {
    launch();
    main->mps = 10;
    main->lastTime = main->nowTime;
    main->ad_fotter->timerFlg = 1;  // a banner whose timer runs shows in chudanFlg that it was paused
    // Calls main directly, because the fixture's toData() runs on until culcFlg is 3 and would
    // step past the covered frame this test looks at.
    main->toData();
    for (int i = 0; i < 40 && (!dataPtr() || data().gameFlg == 0); ++i) frames(1);
    ASSERT_EQ(data().gameFlg, 1);
    EXPECT_TRUE(data().culc_mc->visible);
    double moneyBefore = main->money;
    frames(1);
    EXPECT_EQ(main->culcFlg, 2);
    EXPECT_TRUE(data().culc_mc->visible);
    EXPECT_EQ(main->ad_fotter->chudanFlg, 1) << "the banners pause under the cover";
    frames(1);
    EXPECT_EQ(main->culcFlg, 3);
    EXPECT_FALSE(data().culc_mc->visible);
    EXPECT_GT(main->money, moneyBefore);
    EXPECT_EQ(main->ad_fotter->chudanFlg, 0) << "and come back once the earnings are paid";
}

TEST_F(DataSceneTest, StatisticsFollowTheGoldFrameByFrame) {
    launch();
    main->mps = 2400;  // 100 G a frame
    main->tapCount = 1234567;
    main->feverTimeNum = 3;
    main->feverTotalMoney = 1234.5;
    main->feverMoneyMax = 999.4;
    main->tapMakeMoney = 22.813124999999996;
    toData();
    auto board = data().data_board;
    for (int i = 0; i < 5; ++i) {
        frames(1);
        // The expected text is made from main's values after the frame has run, so a board lagging
        // one frame behind would fail here.
        EXPECT_EQ(textOf(board, "totalMakeMoney_text"), MyUtil::moneyText(main->totalMakeMoney));
        EXPECT_EQ(textOf(board, "moneyMax_text"), MyUtil::moneyText(main->moneyMax));
        EXPECT_EQ(textOf(data().info_bar, "_in.money_text"), MyUtil::moneyText(main->money));
    }
    // Five frames at 100 G each come to about 500, so a bound of 400 does not hang on the exact
    // frame when counting starts.
    EXPECT_GT(main->totalMakeMoney, 400);
    EXPECT_EQ(textOf(board, "tapCount_text"), "1,234,567回");
    EXPECT_EQ(textOf(board, "tapMakeMoney_text"), "23 G");
    EXPECT_EQ(textOf(board, "feverTimeNum_text"), "3回");
    // 1234.5 sits on the half and goes up to 1,235, while 999.4 above goes down to 999 and 22.81
    // up to 23.
    EXPECT_EQ(textOf(board, "feverTotalMoney_text"), "1,235 G");
    EXPECT_EQ(textOf(board, "feverMoneyMax_text"), "999 G");
    EXPECT_EQ(textOf(data().info_bar, "_in.mps_text"), "2,400.0 G/秒");
    // The count drops from 1,234,567 to 1,000, so the text has to follow the value down as well as
    // up.
    main->tapCount = 1000;
    frames(1);
    EXPECT_EQ(textOf(board, "tapCount_text"), "1,000回");
}

TEST_F(DataSceneTest, LayoutFollowsTheTallerScreen) {
    launch(640, 1136);
    toData();
    auto& d = data();
    // The screen is 1136 - 960 = 176 taller, 88 at each end: the info bar goes up by 88, the menu
    // bar down by 88 from 760, and the logo up by half of that, 44, from 86.
    EXPECT_EQ(d.info_bar->y, -88);
    EXPECT_EQ(d.data_logo->y, 86 - 44);
    EXPECT_EQ(d.menu_bar->y, 760 + 88);
    // The last child is drawn on top, so loading can cover the rest of the screen.
    EXPECT_EQ(d.getChildAt(d.numChildren() - 1), d.loading);
    EXPECT_TRUE(d.menu_bar->child<rt::DisplayObjectContainer>("data_btn")->getChildByName("select_mark")->visible);
    EXPECT_FALSE(d.menu_bar->child<rt::DisplayObjectContainer>("shop_btn")->getChildByName("select_mark")->visible);
}

TEST_F(DataSceneTest, ShopNewsMarkStaysForTheVisit) {
    launch();
    toData();
    auto mark = data().menu_bar->child<rt::DisplayObjectContainer>("shop_btn")->getChildByName("info_mark");
    frames(2);
    EXPECT_FALSE(mark->visible);
    main->floorItemCheckFlgArray[12][0] = 1;
    frames(1);
    EXPECT_TRUE(mark->visible);
    EXPECT_EQ(data().shopInfoFlg, 1);
    // With the flag moved off 1, a mark recomputed from it each frame could go out; three frames
    // later it must still show.
    main->floorItemCheckFlgArray[12][0] = 2;
    frames(3);
    EXPECT_TRUE(mark->visible);
}

TEST_F(DataSceneTest, ButtonsLeadToTheOtherScreens) {
    launch();
    toData();
    // (Nothing of the screen is held past its switch: its parts die with it.)
    tap(find(data().info_bar, "_in.p_btn"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], BuildSettings::shippedPage(runtime, "privacy.html"));
    tap(data().menu_bar->getChildByName("data_btn"));
    EXPECT_TRUE(main->dataScene);
    // Drops the sounds of the earlier taps, so that the count below is that of the shop button
    // alone.
    clearEvents();
    tap(data().menu_bar->getChildByName("shop_btn"));
    EXPECT_FALSE(main->dataScene);
    EXPECT_TRUE(main->shopScene);
    EXPECT_EQ(played("clickSound"), 1);
}
