// The actors of the pot field on their own: coins, numbers, the hero, the
// shard burst, the background and the party heroes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "FieldFixture.h"

using namespace urno;
using potfield::FieldFixture;

TEST_F(FieldFixture, CoinRisesTurnsAfterTenFramesAndLandsOnTheFloorLine) {
    start(0);
    auto& c = *field->coinArray[0];
    c.x = 300;
    c.y = 330;
    c._set(5);
    // The launch speeds are replaced after _set so that the path is fixed and can be worked out by
    // hand.
    c.v0 = c.speedY = -15;
    c.speedX = 0;
    // columns: frame -> vertical move on that frame
    const double moves[] = {-15, -13.5, -12, -10.5, -9, -7.5, -6, -4.5, -3, -1.5, 0, 1.5};
    for (double m : moves) {
        double before = c.y;
        c.play_loop();
        EXPECT_DOUBLE_EQ(c.y - before, m);
    }
    // After n frames: n * v0 + 0.75 n (n - 1).
    EXPECT_DOUBLE_EQ(c.y, 330 + 12 * -15 + 0.75 * 12 * 11);
    // The coin would reach 451.5 on its 27th frame; landing sets it to exactly 450. The cap of 40
    // ends the loop if it never lands.
    for (int i = 0; i < 40 && c.stat == 1; ++i) c.play_loop();
    EXPECT_EQ(c.stat, 2);
    EXPECT_DOUBLE_EQ(c.y, 450);
}

TEST_F(FieldFixture, CoinGlidesByFifthsAndArrivesOnTheStepOfTwoPointSixEight) {
    start(0);
    auto& c = *field->coinArray[0];
    c._set(7.5);
    c.stat = 2;
    // Only x is off target, so the distance is plain: 100 shrinks to 80, 64 and so on, by a fifth
    // each step.
    c.x = c.COIN_GATHER_POSX + 100;
    c.y = c.COIN_GATHER_POSY;
    for (int step = 1; step <= 9; ++step) {
        c.play_loop();
        EXPECT_EQ(c.stat, 2) << step;
    }
    // After nine steps 100 * 0.8^9 = 13.42 is left, a fifth of which is 2.684. The ninth step was
    // still 3.355 and did not count as arrival.
    EXPECT_NEAR((c.x - c.COIN_GATHER_POSX) / 5, 2.68435456, 1e-9);  // the tenth step
    c.play_loop();
    EXPECT_EQ(c.stat, 0);
    EXPECT_DOUBLE_EQ(c.x, -5000);
    EXPECT_FALSE(c.visible);
    // The money is handed over on arrival, once, and with the amount given to _set.
    EXPECT_EQ(host->coinsArrived, 1);
    EXPECT_DOUBLE_EQ(host->credited, 7.5);
    EXPECT_EQ(host->count("coinSound2vol30"), 1);
}

TEST_F(FieldFixture, CoinTargetsLieAroundTheGoldCounter) {
    start(0);
    std::set<int32_t> xs;
    for (auto& c : field->coinArray) {
        EXPECT_GE(c->COIN_GATHER_POSX, 310);
        EXPECT_LE(c->COIN_GATHER_POSX, 330);
        EXPECT_EQ(c->COIN_GATHER_POSY, 60);
        xs.insert(c->COIN_GATHER_POSX);
    }
    // The spread in x is random, so the test asks for more than five different targets and not for
    // a certain set.
    EXPECT_GT(xs.size(), 5u);
}

TEST_F(FieldFixture, GoldNumberStaysOpaqueSeventeenFramesThenFadesAway) {
    start(0);
    auto& n = *field->numEffArray[0];
    n._set(100, 200, 55);
    EXPECT_EQ(n.num_text->text(), "55G");
    for (int f = 1; f <= 17; ++f) {
        n.play_loop();
        EXPECT_DOUBLE_EQ(n.alpha, 1) << f;
    }
    // The number rises 3 a frame, 51 in all, here ending at 149. The next frame is the first to
    // lower alpha.
    EXPECT_DOUBLE_EQ(n.y, 200 - 17 * 3);
    n.play_loop();
    EXPECT_LT(n.alpha, 1);
    for (int i = 0; i < 30 && n._isActive(); ++i) n.play_loop();
    EXPECT_FALSE(n._isActive());
    EXPECT_FALSE(n.visible);
}

TEST_F(FieldFixture, FeverNumberFadesAfterNineFramesAndParksAway) {
    start(0);
    auto& n = *field->feverNumEffArray[0];
    n._set(100, 200, 10);
    for (int f = 1; f <= 9; ++f) n.play_loop();
    EXPECT_DOUBLE_EQ(n.alpha, 1);
    // This one rises faster, 4 a frame, and is at 164 when the fade begins.
    EXPECT_DOUBLE_EQ(n.y, 200 - 9 * 4);
    n.play_loop();
    EXPECT_LT(n.alpha, 1);
    for (int i = 0; i < 30 && n._isActive(); ++i) n.play_loop();
    EXPECT_FALSE(n._isActive());
    // The parking place lies beyond 640, so a finished number can't be mistaken for the leftmost
    // one in use.
    EXPECT_DOUBLE_EQ(n.x, 5000);
}

TEST_F(FieldFixture, HeroAlternatesPosesAndRestsNineFramesAfterTheLastStrike) {
    start(0);
    Shujinkou& h = *field->ch;
    // The pose clip is looked up anew on each call because the hero changes frames. In the
    // fixture's art frame 1 has no _in, so calling this on a resting hero would dereference null.
    auto pose = [&] { return h.child<rt::MovieClip>("_in")->currentFrame(); };
    h.setAttack(0, 0);
    int first = pose();
    EXPECT_TRUE(first == 1 || first == 2);
    for (int i = 1; i < 8; ++i) {
        h.setAttack(0, 0);
        // The first pose is random, 1 or 2, and 3 - first is the other one.
        EXPECT_EQ(pose(), i % 2 == 0 ? first : 3 - first);
    }
    // Frame 4 comes from the first argument 2, as frame 2 comes from 0 below. The second argument
    // 1 marks a critical, which has pose 3 to itself.
    h.setAttack(2, 1);
    EXPECT_EQ(h.currentFrame(), 4);
    EXPECT_EQ(pose(), 3);
    // After a critical the next pose is random again: both come up.
    std::set<int> after;
    for (int i = 0; i < 40; ++i) {
        h.setAttack(0, 1);
        h.setAttack(0, 0);
        after.insert(pose());
    }
    EXPECT_EQ(after, (std::set<int>{1, 2}));
    // Eight frames keep the strike up and the ninth returns to rest. The count runs from the last
    // strike, so all the earlier ones have no effect on it.
    for (int f = 0; f < 8; ++f) h.play_loop();
    EXPECT_EQ(h.currentFrame(), 2);
    h.play_loop();
    EXPECT_EQ(h.currentFrame(), 1);
    EXPECT_EQ(h.attackFlg, 0);
}

TEST_F(FieldFixture, ShardBurstFreesItselfOnFrameFourteen) {
    start(0);
    auto& s = *field->hahenEffect[0];
    s._set();
    EXPECT_TRUE(s.visible);
    // The burst starts on frame 2, since frame 1 of its clip stops there.
    EXPECT_EQ(s._in->currentFrame(), 2);
    // Whole application frames are run because the clip itself has to advance: 2 + 11 = 13, and
    // the twelfth reaches 14, where the burst ends.
    frame(11);
    EXPECT_EQ(s._in->currentFrame(), 13);
    EXPECT_TRUE(s._isActive());
    frame();
    EXPECT_FALSE(s._isActive());
    EXPECT_FALSE(s.visible);
}

TEST_F(FieldFixture, BackgroundCopiesStaySixHundredFortyApart) {
    start(0);
    Haikei& h = *field->haikei;
    EXPECT_TRUE(h.haikeiArray[0]->visible);
    EXPECT_FALSE(h.haikeiArray[1]->visible);
    // The first copy starts at -100, so 53 steps leave it at -630, just short of the turn at -640.
    for (int f = 1; f <= 53; ++f) h.scrollX(-10);
    EXPECT_DOUBLE_EQ(h.haikeiArray[0]->x, -630);
    h.scrollX(-10);
    // On reaching -640 the copy jumps by two widths, 1280, to 640, right behind the other one,
    // which is now at 0.
    EXPECT_DOUBLE_EQ(h.haikeiArray[0]->x, 640);  // the 54th frame
    EXPECT_DOUBLE_EQ(h.haikeiArray[1]->x, 0);
    EXPECT_TRUE(h.haikeiArray[1]->visible);
    // A copy turns every 64 frames, so this stretch crosses three more turns, and the gap has to
    // hold on the very frame of each.
    for (int f = 0; f < 200; ++f) {
        h.scrollX(-10);
        EXPECT_DOUBLE_EQ(std::abs(h.haikeiArray[0]->x - h.haikeiArray[1]->x), 640);
    }
    h.scrollX(10);  // the other way a copy past 640 comes back at -640
    EXPECT_TRUE(h.haikeiArray[0]->x > -640 && h.haikeiArray[1]->x > -640);
    h.scrollY(-30);
    EXPECT_DOUBLE_EQ(h.haikeiArray[1]->y, -30);
    h._reset();
    EXPECT_DOUBLE_EQ(h.haikeiArray[0]->x, -100);
    EXPECT_DOUBLE_EQ(h.haikeiArray[1]->x, 540);
    EXPECT_DOUBLE_EQ(h.haikeiArray[0]->y, 0);
    EXPECT_FALSE(h.haikeiArray[1]->visible);
}

TEST_F(FieldFixture, PartyHeroWearsOneFreshLookAtATimeNeverTheFigures) {
    start(0);
    YushaMC& y = *field->yushaArray[0];
    std::set<int> looks;
    for (int i = 0; i < 300; ++i) {
        y._set();
        looks.insert(y.lookNo);
        // The old look has to be taken off when a new one is put on; otherwise the inner_mc
        // children would pile up with each _set.
        int inner = 0;
        for (auto& c : y.children()) inner += c->name == "inner_mc";
        EXPECT_EQ(inner, 1);
        EXPECT_EQ(y.inner_mc->symbolName(), "YushaMC_R_" + std::to_string(y.lookNo));
    }
    EXPECT_EQ(looks.count(1), 0u);
    // Three hundred draws from 22 looks make a missing one very unlikely, and the fixed seed makes
    // the outcome repeatable.
    EXPECT_EQ(looks.size(), 22u);
}

TEST_F(FieldFixture, PartyHeroLurchDecaysTurnsAndSpringsBack) {
    start(0);
    YushaMC& y = *field->yushaArray[0];
    y._set();
    y.x = 200;
    y.y = 350;
    // Stores the current x as the station the hero sways around.
    y.startGame();
    EXPECT_EQ(y.stdX, 200);
    y.moveUp();
    EXPECT_EQ(y.moveYStartFlg, 1);
    // The factor is random within this range, so the test checks how the speed behaves and not
    // exact positions.
    EXPECT_GE(y.kaifukuY, 0.8);
    EXPECT_LE(y.kaifukuY, 0.9);
    double prev = y.barakeSpeedY;
    int frames = 0;
    while (y.moveYStartFlg == 1 && frames < 50) {
        y.play_loop();
        ++frames;
        // The frame that clears the flag also turns the speed round, so it is left out of the
        // comparison.
        if (y.moveYStartFlg == 1) {
            EXPECT_LT(std::abs(y.barakeSpeedY), std::abs(prev));
            prev = y.barakeSpeedY;
        }
    }
    EXPECT_EQ(y.moveYStartFlg, 0);
    EXPECT_LT(y.barakeSpeedY, 0);  // turned back
    // Long enough for the spring to bring y back to 350, while x stays within 20 of the station.
    for (int i = 0; i < 200; ++i) y.play_loop();
    EXPECT_NEAR(y.y, 350, 0.5);
    EXPECT_GE(y.x, 180);
    EXPECT_LE(y.x, 220);
    // The hero now leaves to the right and releases itself only once past the 640 edge.
    y.endGame();
    for (int i = 0; i < 50 && y._isActive(); ++i) y.play_loop();
    EXPECT_FALSE(y._isActive());
    EXPECT_FALSE(y.visible);
    EXPECT_GT(y.x, 640);
}

TEST_F(FieldFixture, FeverPotShowsWholeThenBrokenAndIgnoresUnknownKinds) {
    start(0);
    MainUrno& u = *field->urnoArray[0];
    EXPECT_FALSE(u.visible);
    // Kinds run from 0 to 3. An unknown one leaves the pot free instead of looking up art that
    // does not exist.
    u._set(7);
    EXPECT_EQ(u.stat, 0);
    u._set(2);
    EXPECT_EQ(u.stat, 1);
    EXPECT_EQ(u.getType(), 2);
    EXPECT_TRUE(u.visible);
    u._crash();
    EXPECT_EQ(u.stat, 2);
    u._del();
    EXPECT_FALSE(u._isActive());
    EXPECT_FALSE(u.visible);
}
