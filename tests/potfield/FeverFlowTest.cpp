// A whole fever time in the running game: the offer, the start and what it
// saves, the first fever's help popup holding the clock, the end, the result,
// the closing and its payout. (The test library has no sounds, so what is
// heard is checked by the field's own tests and the scenario scripts.) Built on the game screen's own test world
// (Main launched on a virtual clock in a fresh folder) with the pot field's
// art on top.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../game/GameFixture.h"
#include "FieldFixture.h"
#include "game/FeverTime.h"
#include "game/FieldArt.h"
#include "game/ResultPop.h"

using namespace urno;

namespace {

class FeverFlow : public gamescreen::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        potfield::addFieldArt(runtime.library());  // the field's and the result popup's layouts
    }
    FeverTime& fever() { return scene().feverTime; }
    CharaField& field() { return *scene().chara_field; }
    std::string text(rt::DisplayObjectContainer* parent, const std::string& path) {
        auto t = std::dynamic_pointer_cast<rt::TextField>(FieldArt::path(parent, path));
        return t ? t->text() : "<none>";
    }
    // Plays up to a due fever time, on a device screen of w x h pixels.
    void toOffer(int w = 640, int h = 1136) {
        start(w, h);
        playThroughOpening();
        finishTutorial();
        main->lastFeverTime = main->nowTime - FeverTime::FEVER_KANKAKU_TIME;
        frames(1);
        ASSERT_EQ(fever().feverStat, 1);
    }
    void pressFeverBtn() {
        rt::Point p = centre(*field().fever_btn);
        stage().pointerDown(p.x, p.y);
        stage().pointerUp(p.x, p.y);
    }
};

}  // namespace

TEST_F(FeverFlow, OfferChimesOnceAndWaitsForTheButton) {
    toOffer();
    EXPECT_EQ(main->feverInfoFlg, 1);
    EXPECT_EQ(main->data().get("feverInfoFlg").toInt32(), 1);
    EXPECT_EQ(field().feverDispStat, 1);
    EXPECT_TRUE(field().fever_btn->visible);
    EXPECT_FALSE(field().feverYokoku_board->visible);
    frames(200);  // the offer does not expire
    EXPECT_EQ(fever().feverStat, 1);
}

TEST_F(FeverFlow, NoticeBoardCountsDownToTheNextFever) {
    start();
    playThroughOpening();
    finishTutorial();
    main->lastFeverTime = main->nowTime - FeverTime::FEVER_KANKAKU_TIME + 61500;
    frames(1);
    EXPECT_EQ(fever().feverStat, 0);
    EXPECT_EQ(text(field().feverYokoku_board.get(), "_in.time_text"), "01:01");
}

TEST_F(FeverFlow, WholeFeverTimeFromStartToPayout) {
    toOffer();
    main->mps = 2.5;
    pressFeverBtn();
    // Start: counted, the clock restarted, the chime flag cleared, all saved.
    EXPECT_EQ(fever().feverStat, 2);
    EXPECT_EQ(main->feverTimeNum, 1);
    EXPECT_EQ(main->data().get("feverTimeNum").toInt32(), 1);
    EXPECT_DOUBLE_EQ(main->data().get("lastFeverTime").toNumber(), main->nowTime);
    EXPECT_EQ(main->data().get("feverInfoFlg").toInt32(), 0);
    EXPECT_EQ(main->mainSoundFlg, 3);
    EXPECT_TRUE(scene().help_btn->visible);
    EXPECT_EQ(field().feverDispStat, 2);
    EXPECT_EQ(fever().jinariSoundFlg, 1);
    // A second press does nothing.
    pressFeverBtn();
    EXPECT_EQ(main->feverTimeNum, 1);

    // The first fever ever opens its help on the 72nd frame and holds there.
    frames(71);
    EXPECT_EQ(fever().feverTimeCnt, 71);
    EXPECT_EQ(scene().feverHelpDispFlg, 0);
    frames(1);
    EXPECT_EQ(fever().feverTimeCnt, 72);
    EXPECT_EQ(scene().feverHelpDispFlg, 1);
    EXPECT_EQ(main->data().get("feverTutoFlg").toInt32(), 1);
    frames(50);
    EXPECT_EQ(fever().feverTimeCnt, 72);
    EXPECT_EQ(field().feverDispStat, 2);  // the field stands still too
    scene().closeHelpPop();
    frames(2);
    EXPECT_EQ(field().feverDispStat, 4);

    // The clock: 30 at the start, ticks from 3, 0 on the 720th frame.
    frames(720 - 74);
    EXPECT_EQ(fever().feverTimeCnt, 720);
    EXPECT_EQ(text(field().limit_board.get(), "_in.time_text") == "<none>"
                  ? text(field().limit_board.get(), "time_text")
                  : text(field().limit_board.get(), "_in.time_text"),
              "0");
    field().feverUrnoNumArray = {120, 20, 5, 1};
    frames(1);
    EXPECT_EQ(fever().feverStat, 3);
    EXPECT_EQ(field().feverDispStat, 5);
    EXPECT_EQ(fever().feverUrnoMoney, 215);
    EXPECT_DOUBLE_EQ(fever().feverTotalMoney, 752.5);
    EXPECT_FALSE(scene().help_btn->visible);
    EXPECT_EQ(fever().jinariSoundFlg, 0);

    // The result opens 49 frames later, with a new best.
    frames(48);
    EXPECT_EQ(fever().feverStat, 3);
    frames(1);
    EXPECT_EQ(fever().feverStat, 4);
    EXPECT_EQ(main->mainSoundFlg, 0);
    auto& pop = *std::dynamic_pointer_cast<ResultPop>(scene().result_pop);
    EXPECT_DOUBLE_EQ(pop.x, 0);
    EXPECT_EQ(pop.updateFlg, 1);
    EXPECT_DOUBLE_EQ(main->data().get("feverUrnoMoneyKiroku").toNumber(), 215);
    EXPECT_EQ(pop.totalMoney_text->text(), "= 753 G");
    frames(165);
    EXPECT_FALSE(pop.close_btn->visible);
    frames(1);
    ASSERT_TRUE(pop.close_btn->visible);

    // Closing pays out.
    const double before = main->money;
    rt::Point p = centre(*pop.close_btn);
    stage().pointerDown(p.x, p.y);
    EXPECT_EQ(fever().feverStat, 5);
    EXPECT_DOUBLE_EQ(pop.x, 5000);
    EXPECT_DOUBLE_EQ(main->money, before + 752.5);
    EXPECT_DOUBLE_EQ(main->feverTotalMoney, 752.5);
    EXPECT_DOUBLE_EQ(main->data().get("feverTotalMoney").toNumber(), 752.5);
    EXPECT_DOUBLE_EQ(main->data().get("feverMoneyMax").toNumber(), 752.5);
    EXPECT_EQ(text(field().feverMoney_eff.get(), "_in.money_text"), "+753");
    EXPECT_EQ(main->mainSoundFlg, 2);
    EXPECT_EQ(field().feverDispStat, 0);
    EXPECT_TRUE(field().tap_mc->visible);
    frames(1);
    EXPECT_EQ(fever().feverStat, 0);
}

TEST_F(FeverFlow, AFeverWithoutPotsPaysNothingAndKeepsTheBest) {
    toOffer();
    main->data()["feverTutoFlg"] = rt::Value(1);
    fever().feverTutoFlg = 1;
    fever().feverUrnoMoneyKiroku = 50;
    pressFeverBtn();
    frames(720);
    field().feverUrnoNumArray.fill(0);
    frames(1);
    EXPECT_EQ(fever().feverStat, 3);
    EXPECT_EQ(scene().feverHelpDispFlg, 0);  // not the first fever: no help
    frames(49);
    auto& pop = *std::dynamic_pointer_cast<ResultPop>(scene().result_pop);
    EXPECT_EQ(pop.updateFlg, 0);
    const double money = main->money;
    fever().closeResultPop();
    EXPECT_DOUBLE_EQ(main->money, money);
    EXPECT_DOUBLE_EQ(main->feverTotalMoney, 0);
    EXPECT_FALSE(field().feverMoney_eff->visible);
    EXPECT_DOUBLE_EQ(fever().feverUrnoMoneyKiroku, 50);
}

// A screen wider than 2:3 shows stage space left of 0 (stdX -40 at 768 x
// 1024); the rows stay at x 0 and the field must come back there too.
TEST_F(FeverFlow, RumbleShakesTheFieldAroundWhereTheScreenPlacedIt) {
    toOffer(768, 1024);
    ASSERT_EQ(main->stdX, -40);
    const double restX = field().x, restY = field().y;
    EXPECT_DOUBLE_EQ(restX, scene().floorArray[0]->x);
    main->data()["feverTutoFlg"] = rt::Value(1);
    fever().feverTutoFlg = 1;
    pressFeverBtn();
    for (int i = 0; i < 100; ++i) {
        frames(1);
        ASSERT_LE(std::abs(field().x - restX), 1) << "frame " << i;
        ASSERT_LE(std::abs(field().y - main->stdY), 1) << "frame " << i;
    }
    frames(720);
    ASSERT_GE(fever().feverStat, 3);
    EXPECT_DOUBLE_EQ(field().x, restX);
    EXPECT_DOUBLE_EQ(field().y, restY);
    EXPECT_DOUBLE_EQ(field().x, scene().floorArray[0]->x);
}

TEST_F(FeverFlow, RumbleFlagIgnoresTheRestartRequest) {
    toOffer();
    FeverTime& f = fever();
    f.setJinariSound(99);  // off: stays off
    EXPECT_EQ(f.jinariSoundFlg, 0);
    f.setJinariSound(1);
    f.setJinariSound(99);  // restarts the loop, keeps the flag
    EXPECT_EQ(f.jinariSoundFlg, 1);
    f.setJinariSound(0);
    EXPECT_EQ(f.jinariSoundFlg, 0);
}

TEST_F(FeverFlow, GameButtonMarksAnOfferScrolledOutOfSight) {
    toOffer();
    auto mark = FieldArt::path(scene().menu_bar.get(), "game_btn.info_mark");
    ASSERT_TRUE(mark);
    frames(1);
    EXPECT_FALSE(mark->visible);
    field().y = scene().MAX_Y - 11;  // the list scrolled the field up
    frames(1);
    EXPECT_TRUE(mark->visible);
    field().y = scene().MAX_Y - 10;
    frames(1);
    EXPECT_FALSE(mark->visible);
}

TEST_F(FeverFlow, NoStartWhileABossModeSwitchIsPending) {
    toOffer();
    scene().gotoBossModeFlg = 1;
    fever().startFeverTime();
    EXPECT_EQ(fever().feverStat, 1);
    EXPECT_EQ(main->feverTimeNum, 0);
    EXPECT_EQ(field().feverDispStat, 1);
}

TEST_F(FeverFlow, AnOfferLeftBehindIsOfferedAgainOnTheNextScreen) {
    toOffer();
    main->toGame();  // a new game screen, as after the shop
    for (int i = 0; i < 40 && scene().gameFlg == 0; ++i) frames(1);
    frames(1);
    EXPECT_EQ(fever().feverStat, 1);
    EXPECT_EQ(field().feverDispStat, 1);
    EXPECT_EQ(main->feverInfoFlg, 1);  // the chime does not sound twice
}
