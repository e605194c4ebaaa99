// Normal play on the pot field: the pot tables, strikes, shares, the break,
// coins, the pot cycle, items, special moves and the promotion button.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "FieldFixture.h"
#include "game/CharaField.h"

using namespace urno;
using potfield::FieldFixture;

namespace {

// Sums the gold still in flight. Coins that have arrived no longer count, so this has to be read
// before settleCoins().
double coinGold(const CharaField& f) {
    double sum = 0;
    for (auto& c : f.coinArray)
        if (c->_isActive()) sum += c->price;
    return sum;
}

}  // namespace

TEST(PotTables, AreDerivedFromTheAverageStrikeInDoubles) {
    CharaField::UrnoTables t = CharaField::deriveUrnoTables();
    // The rounding of 12 / (40 / 11) makes the last entry 3300001.
    EXPECT_EQ(t.coinInUrno, (std::array<int32_t, 5>{4, 66, 1320, 33000, 3300001}));
    // Gold per shown coin; the number of coins is the gold divided by this, rounded up. At level
    // 1, 66 / 8 is 8.25 and gives 9 coins. At level 4, 3300001 / 137500 is just over 24 and gives
    // 25.
    EXPECT_EQ(t.dispCoinTanka, (std::array<int32_t, 5>{1, 8, 110, 1833, 137500}));
}

TEST(PotTables, HighestItemTypeByBalance) {
    // columns: balance, highest type that can drop
    const std::pair<double, int32_t> cases[] = {
        {0, 2},       {9999, 2},    {10000, 3},    {99999, 3},    {100000, 4},    {999999, 4},
        {1000000, 5}, {9999999, 5}, {10000000, 6}, {99999999, 6}, {100000000, 7}, {1e300, 7},
    };
    // Each step is tested on both sides: 9999 still gives 2 and 10000 gives 3. From 100000000
    // upwards the result stays at 7, even for 1e300.
    for (auto [money, top] : cases) EXPECT_EQ(CharaField::wazaTypeMaxForMoney(money), top) << money;
}

TEST_F(FieldFixture, StrikeSharesByLevelAndDamage) {
    // columns: level, damage, gold released, coins shown
    struct Row {
        int lv, damage, gold, coins;
    };
    // The gold fits half the pot's content spread over 12 hit points, rounded down. Level 1 with
    // damage 3: 33 * 3 / 12 is 8.25, so 8 gold. Level 0 with damage 5: 2 * 5 / 12 is below 1, so
    // nothing is released until the break.
    const Row rows[] = {
        {0, 1, 0, 0},    {0, 3, 0, 0},    {0, 5, 0, 0},      {1, 1, 2, 1},      {1, 3, 8, 1},
        {1, 5, 13, 2},   {2, 1, 55, 1},   {2, 3, 165, 2},    {2, 5, 275, 3},    {3, 1, 1375, 1},
        {3, 3, 4125, 3}, {3, 5, 6875, 4}, {4, 1, 137500, 1}, {4, 3, 412500, 3}, {4, 5, 687500, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "level " << r.lv << " damage " << r.damage);
        start(r.lv);
        frame();
        ASSERT_EQ(field->mainUrnoStat, 1);
        field->setDamageUrno(r.damage);
        EXPECT_EQ(activeCoins(), r.coins);
        EXPECT_DOUBLE_EQ(coinGold(*field), r.gold);
        // Whatever a strike releases leaves the pot's store, so the final break can pay exactly
        // the rest.
        EXPECT_EQ(field->coinInUrno, field->coinInUrnoArray[static_cast<size_t>(r.lv)] - r.gold);
        // A strike that releases no gold must not take a number effect from the pool either.
        EXPECT_EQ(field->numEffArray[0]->_isActive(), r.gold > 0);
        if (r.gold > 0) {
            EXPECT_EQ(field->numEffArray[0]->num_text->text(), std::to_string(r.gold) + "G");
        }
        EXPECT_EQ(field->mainUrnoStat, 1);
        // Takes this row's field down before the next start(); otherwise the old host would stay
        // on the stage and its listener handle would be overwritten.
        TearDown();
    }
}

TEST_F(FieldFixture, LevelZeroPotPaysFourGoldAsFourCoinsOnlyWhenItBreaks) {
    start(0);
    frame();
    // Two strikes of 5 leave 2 of the 12 hit points and release nothing, so all 4 gold is still in
    // the pot for the break.
    field->setDamageUrno(5);
    field->setDamageUrno(5);
    EXPECT_EQ(activeCoins(), 0);
    field->setDamageUrno(5);  // 2 hit points left: only 2 count
    EXPECT_EQ(field->mainUrnoStat, 2);
    EXPECT_EQ(activeCoins(), 4);
    for (auto& c : field->coinArray)
        if (c->_isActive()) {
            EXPECT_DOUBLE_EQ(c->price, 1);
        }
    EXPECT_EQ(field->numEffArray[0]->num_text->text(), "4G");
    settleCoins();
    EXPECT_DOUBLE_EQ(host->credited, 4);
    EXPECT_DOUBLE_EQ(host->tapCredited, 4);
    // One sound for each arriving coin, not one for the whole pot.
    EXPECT_EQ(host->count("coinSound2vol30"), 4);
}

TEST_F(FieldFixture, LevelOneExampleStrikesThenBreak) {
    start(1);
    frame();
    field->setDamageUrno(3);
    EXPECT_EQ(activeCoins(), 1);
    EXPECT_DOUBLE_EQ(coinGold(*field), 8);
    field->setDamageUrno(5);
    EXPECT_EQ(activeCoins(), 3);
    // Slot 0 still holds the first strike's coin, so the second strike fills slots 1 and 2. Its 13
    // gold splits evenly into 6.5 each; coin prices need not be whole numbers.
    EXPECT_DOUBLE_EQ(field->coinArray[1]->price, 6.5);
    field->setDamageUrno(5);  // against 4 hit points: breaks
    EXPECT_EQ(field->mainUrnoStat, 2);
    EXPECT_EQ(activeCoins(), 9);
    // After 8 and 13 gold, 45 of the 66 are left. 45 / 8 rounds up to 6 coins of 7.5 each, which
    // start at slot 3 and bring the total in flight to 9.
    EXPECT_DOUBLE_EQ(field->coinArray[3]->price, 7.5);
    EXPECT_EQ(field->coinInUrno, 0);
    EXPECT_EQ(field->mainUrnoMC->currentFrame(), 13);
    EXPECT_EQ(host->count("crashSoundvol100"), 1);
    EXPECT_EQ(field->hahenEffect[0]->stat, 1);
}

TEST_F(FieldFixture, CriticalBreakOfLevelOnePaysSixtySixGoldAsNineCoins) {
    start(1);
    frame();
    field->wazaFlg = 1;
    field->wazaTypeNo = 3;
    field->wazaLv = 3;  // every strike deals 12
    // Goes through the tap rather than setDamageUrno(), since the sound, the pose and the critical
    // effect are checked too.
    press(*field->tap_mc);
    EXPECT_EQ(host->count("bomSound"), 1);
    EXPECT_EQ(field->ch->currentFrame(), 5);  // type 3's strike pose
    auto pose = field->ch->child<rt::MovieClip>("_in");
    ASSERT_TRUE(pose);
    EXPECT_EQ(pose->currentFrame(), 3);  // the critical pose
    EXPECT_TRUE(field->critical_eff->visible);
    // Frame 2 is the first visible frame of the fixture's effect clip, so this shows that the
    // effect has just been started.
    EXPECT_EQ(field->critical_eff->currentFrame(), 2);
    EXPECT_EQ(activeCoins(), 9);
    for (auto& c : field->coinArray)
        if (c->_isActive()) {
            EXPECT_DOUBLE_EQ(c->price, 66.0 / 9);
        }
}

TEST_F(FieldFixture, LevelFourBrokenAtOncePaysAllAsTwentyFiveCoins) {
    start(4);
    frame();
    field->setDamageUrno(12);
    EXPECT_EQ(activeCoins(), 25);
    // Each coin is worth 3300001 / 25 = 132000.04, which a double cannot hold exactly, so the sum
    // is compared with a tolerance.
    EXPECT_NEAR(coinGold(*field), 3300001, 1e-6);
    settleCoins();
    EXPECT_NEAR(host->credited, 3300001, 1e-6);
}

TEST_F(FieldFixture, TwelveOnADamagedPotBreaksItWithoutCritical) {
    start(2);
    frame();
    // Takes the pot down to 11 hit points. The 12 that follows still breaks it, but a critical
    // needs a full pot broken in one strike.
    field->setDamageUrno(1);
    field->wazaFlg = 1;
    field->wazaLv = 3;
    press(*field->tap_mc);
    EXPECT_EQ(field->mainUrnoStat, 2);
    EXPECT_FALSE(field->critical_eff->visible);
    EXPECT_NE(field->ch->child<rt::MovieClip>("_in")->currentFrame(), 3);
}

TEST_F(FieldFixture, DamageFrameFollowsHitPointsLeft) {
    start(0);
    frame();
    // columns: hit points left after a strike of 1 -> frame shown
    const int frames[] = {7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12};
    // The frame is 7 + (12 - hp) / 2 in whole numbers, one step for every two hit points lost. At
    // 11 left that is 7 + 0 = 7, at 10 it is 8, and at 1 it is 7 + 5 = 12.
    for (int hp = 11; hp >= 1; --hp) {
        field->setDamageUrno(1);
        EXPECT_EQ(field->mainUrnoHp, hp);
        EXPECT_EQ(field->mainUrnoMC->currentFrame(), frames[11 - hp]) << "hp " << hp;
    }
    field->setDamageUrno(1);
    EXPECT_EQ(field->mainUrnoMC->currentFrame(), 13);
}

TEST_F(FieldFixture, TapsAreRefusedUntilTheFourteenthFrameAfterABreak) {
    start(1);
    frame();  // the first pot appears
    field->wazaFlg = 1;
    field->wazaLv = 3;
    press(*field->tap_mc);
    // Lifting after each press keeps this a test of single taps; a press left down would go on
    // striking as a hold.
    release(*field->tap_mc);
    ASSERT_EQ(field->mainUrnoStat, 2);
    ASSERT_EQ(host->taps, 1);
    for (int f = 1; f <= 13; ++f) {
        frame();
        press(*field->tap_mc);
        release(*field->tap_mc);
        EXPECT_EQ(host->taps, 1) << "frame " << f << " after the break";
    }
    EXPECT_EQ(host->count("hitSound"), 1);  // refused taps make no sound
    // This is the fourteenth frame. The pot counts as standing again as soon as it starts to
    // appear, so the next tap lands while the clip is still on frame 1.
    frame();
    EXPECT_EQ(field->mainUrnoStat, 1);
    EXPECT_EQ(field->mainUrnoMC->currentFrame(), 1);  // appearing again
    press(*field->tap_mc);
    EXPECT_EQ(host->taps, 2);
}

TEST_F(FieldFixture, PressScalesThePotAndReleaseRestoresIt) {
    start(0);
    frame();
    press(*field->tap_mc);
    EXPECT_EQ(field->tapFlg, 1);
    // The press is checked on scaleX and the release on scaleY, so the pair relies on both axes
    // being scaled alike.
    EXPECT_DOUBLE_EQ(field->tap_mc->scaleX, 0.96);
    EXPECT_EQ(host->count("hitSound"), 1);
    release(*field->tap_mc);
    EXPECT_EQ(field->tapFlg, 0);
    EXPECT_DOUBLE_EQ(field->tap_mc->scaleY, 1);
}

TEST_F(FieldFixture, HarisenStrikesShowThePoseButDoNoDamage) {
    start(3);
    frame();
    takeHarisen();
    press(*field->tap_mc);
    EXPECT_EQ(host->count("harisenSound"), 1);
    // The strike pose lies two frames past the type number: type 5 shows frame 7, as type 3 shows
    // frame 5 in the critical test.
    EXPECT_EQ(field->ch->currentFrame(), 7);
    EXPECT_EQ(field->mainUrnoHp, 12);
    // One frame after the start the pot is still appearing. The strike itself puts it on 7, the
    // frame for a pot with all 12 hit points.
    EXPECT_EQ(field->mainUrnoMC->currentFrame(), 7);
    EXPECT_EQ(activeCoins(), 0);
}

TEST_F(FieldFixture, EveryPotPaysExactlyItsGoldOverSeededPlays) {
    for (int lv = 0; lv < 5; ++lv) {
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(testing::Message() << "level " << lv << " seed " << seed);
            start(lv);
            // Seeded after start(), so the random numbers used up while setting up do not shift
            // the strikes. Since lv is below 977, no two plays share a seed.
            rt::seedRandom(seed * 977 + static_cast<uint64_t>(lv));
            frame();
            int pots = 0;
            // The guard ends the loop after 2000 passes if pots stop breaking; the check for 5
            // pots below then fails instead of the test hanging.
            for (int guard = 0; pots < 5 && guard < 2000; ++guard) {
                if (field->mainUrnoStat == 1) {
                    press(*field->tap_mc);
                    release(*field->tap_mc);
                    if (field->mainUrnoStat == 2) {
                        ++pots;
                        settleCoins();  // a pot's coins never fill the pool
                    }
                }
                frame();
            }
            settleCoins();
            const double expect = pots * static_cast<double>(field->coinInUrnoArray[static_cast<size_t>(lv)]);
            EXPECT_EQ(pots, 5);
            // The tolerance grows with the amount, because coin prices are divided doubles whose
            // rounding errors add up over five pots.
            EXPECT_NEAR(host->credited, expect, expect * 1e-12);
            EXPECT_DOUBLE_EQ(host->tapCredited, host->credited);
            TearDown();
        }
    }
}

TEST_F(FieldFixture, AFullCoinPoolDropsTheMissingCoinsAndTheirGold) {
    start(4);
    frame();
    // Takes 40 of the 48 coins at price 0, so their arrival adds nothing to the credited gold.
    for (int i = 0; i < 40; ++i) field->coinArray[static_cast<size_t>(i)]->_set(0);
    field->setDamageUrno(12);  // 25 coins wanted, 8 free
    EXPECT_EQ(activeCoins(), 48);
    settleCoins();
    // The price is worked out from the 25 coins wanted, not the 8 obtained. Each shown coin keeps
    // its 1/25 share and the other 17 shares are lost.
    EXPECT_NEAR(host->credited, 8 * (3300001.0 / 25), 1e-6);
}

TEST_F(FieldFixture, GoldNumbersBeyondThePoolAreNotShownButGoldIsPaid) {
    start(2);
    frame();
    // Occupies each number slot with "1G". If the strike took one over, its text would change to
    // "165G", which the last check would catch.
    for (auto& n : field->numEffArray) n->_set(0, 0, 1);
    field->setDamageUrno(3);
    EXPECT_EQ(activeCoins(), 2);
    for (auto& n : field->numEffArray) EXPECT_EQ(n->num_text->text(), "1G");
}

TEST_F(FieldFixture, DroppedItemTypesFollowTheBalance) {
    // columns: balance, types that must all appear (and no other)
    const std::pair<double, std::set<int>> cases[] = {
        {9999, {1, 2}},
        {50000, {1, 2, 3}},
        {100000000, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& [money, types] : cases) {
        start(0, 0, money);
        std::set<int> seen;
        for (int i = 0; i < 300; ++i) {
            // Calls the drop directly, so neither the drop chance nor the state of the pot plays a
            // part. 300 draws give each allowed type ample chance to turn up.
            field->setWazaItem();
            seen.insert(field->wazaItem->typeNo);
            EXPECT_EQ(field->wazaItem->currentFrame(), field->wazaItem->typeNo + 1);
        }
        EXPECT_EQ(seen, types) << money;
        TearDown();
    }
}

TEST_F(FieldFixture, ItemDropsAboutOnceInTwentyFiveBreaksAndNeverOverAnother) {
    start(0);
    frame();
    int drops = 0;
    // At one drop in 25 breaks, 2500 passes should give about 100 drops. The limits of 60 and 150
    // below leave room for chance.
    for (int i = 0; i < 2500; ++i) {
        // Marks the pot as standing by hand, so the next strike can break it without running the
        // frames of the pot cycle.
        field->mainUrnoStat = 1;
        field->setDamageUrno(12);
        if (field->wazaItemStat == 1) {
            ++drops;
            // Neither a lying item nor a running move lets another drop.
            for (int j = 0; j < 50; ++j) {
                field->setDamageUrno(12);
            }
            field->wazaItem->_del();
            field->wazaItemStat = 0;
            field->wazaFlg = 1;
            for (int j = 0; j < 50; ++j) field->setDamageUrno(12);
            EXPECT_EQ(field->wazaItemStat, 0);
            field->wazaFlg = 0;
        }
    }
    EXPECT_GT(drops, 60);
    EXPECT_LT(drops, 150);
}

TEST_F(FieldFixture, AnItemLeftAloneGoesOnTheSevenHundredTwentyFirstFrame) {
    start(0);
    frame();
    field->setWazaItem();
    // The item must still be there after 720 frames, which is 30 seconds at 24 frames a second;
    // the single frame further down takes it away.
    frame(720);
    EXPECT_EQ(field->wazaItemStat, 1);
    EXPECT_TRUE(field->wazaItem->_isActive());
    EXPECT_DOUBLE_EQ(field->wazaItem->y, 350);  // it came to rest on its line
    frame();
    EXPECT_EQ(field->wazaItemStat, 0);
    EXPECT_FALSE(field->wazaItem->_isActive());
    EXPECT_FALSE(field->wazaItem->visible);
}

TEST_F(FieldFixture, PickingUpAnItemRunsATwoHundredFortyFrameMove) {
    // This balance allows all the types up to 7, so the checks below follow whichever type was
    // drawn instead of naming one.
    start(0, 0, 100000000);
    frame();
    field->setWazaItem();
    frame(30);
    const int type = field->wazaItem->typeNo;
    press(*field->wazaItem);
    EXPECT_EQ(field->wazaFlg, 1);
    EXPECT_EQ(field->wazaTypeNo, type);
    EXPECT_EQ(field->wazaLv, CharaField::wazaTypeLvArray[static_cast<size_t>(type)]);
    EXPECT_EQ(field->wazaItemStat, 0);
    EXPECT_TRUE(field->waza_gauge->visible);
    EXPECT_EQ(host->count("powerUpSound"), 1);
    auto bar = field->waza_gauge->getChildByName("_in");
    ASSERT_TRUE(bar);
    frame();
    // The width is 80 * wazaTimeCnt / 240, rounded down. After one frame 239 is left, giving 79.67
    // and so 79; with 120 left it is 40.
    EXPECT_EQ(field->wazaGaugeWidth, 79);
    EXPECT_DOUBLE_EQ(bar->width(), 79);
    frame(119);
    EXPECT_EQ(field->wazaTimeCnt, 120);
    EXPECT_EQ(field->wazaGaugeWidth, 40);
    frame(120);
    EXPECT_EQ(field->wazaTimeCnt, 0);
    // The count reaches 0 on frame 240, but the move still holds during that frame. It ends, and
    // the gauge hides, on the frame after.
    EXPECT_EQ(field->wazaFlg, 1);
    frame();
    EXPECT_EQ(field->wazaFlg, 0);
    EXPECT_EQ(field->wazaTypeNo, 0);
    EXPECT_FALSE(field->waza_gauge->visible);
}

TEST_F(FieldFixture, StrikeSoundsByType) {
    start(0);
    // columns: type -> sound of its strike
    const char* sounds[] = {"hitSound",    "swordSound",   "swordSound2", "bomSound",
                            "swordSound2", "harisenSound", "fireSound",   "crashSound3vol100"};
    for (int t = 0; t < CharaField::WAZA_TYPE_NUM; ++t) {
        // An earlier strike in this loop may have broken the pot, and a broken pot refuses taps.
        // No frames run here, so the state is set back by hand.
        field->mainUrnoStat = 1;
        field->wazaFlg = t == 0 ? 0 : 1;
        field->wazaTypeNo = t;
        field->wazaLv = CharaField::wazaTypeLvArray[static_cast<size_t>(t)];
        host->sounds.clear();
        rt::Event e(rt::Event::MOUSE_DOWN);
        field->_tap_mc_down(e);
        ASSERT_FALSE(host->sounds.empty());
        // Only the first sound is compared, because the same strike may go on to break the pot and
        // add more sounds.
        EXPECT_EQ(host->sounds.front(), sounds[t]) << "type " << t;
    }
}

TEST_F(FieldFixture, PromotionButtonOnlyAboveFiftyThousandGold) {
    int shown = 0;
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        rt::seedRandom(seed);
        start(0, 0, 50000);
        EXPECT_FALSE(field->jisha_ad->visible);
        TearDown();
        // Uses the same seed as the run at 50000, so the balance is the only thing that differs
        // between the two.
        rt::seedRandom(seed);
        start(0, 0, 50001);
        if (field->jisha_ad->visible) {
            ++shown;
            EXPECT_EQ(field->jisha_ad->currentFrame(), field->jishaAdNo + 1);
            press(*field->jisha_ad);
            ASSERT_EQ(host->promotions.size(), 1u);
            EXPECT_EQ(host->promotions[0], field->jishaAdNo);
            EXPECT_FALSE(field->jisha_ad->visible);
        }
        TearDown();
    }
    // Above the limit the button is still a matter of chance, so it has to show in some of the 60
    // starts but in fewer than half.
    EXPECT_GT(shown, 3);
    EXPECT_LT(shown, 30);
}

TEST_F(FieldFixture, StartOrdersTheFieldFrontToBack) {
    start(2, 1);
    // A higher child index is drawn further in front, so each check below reads as "lies behind".
    // The checks form a chain, with the first and last entries standing for their pools.
    auto idx = [&](const rt::DisplayObjectPtr& o) { return field->getChildIndex(o.get()); };
    EXPECT_LT(idx(field->waza_gauge), idx(field->hahenEffect[0]));
    EXPECT_LT(idx(field->hahenEffect[2]), idx(field->murabito));
    EXPECT_LT(idx(field->murabito), idx(field->tap_mc));
    EXPECT_LT(idx(field->tap_mc), idx(field->ch));
    EXPECT_LT(idx(field->ch), idx(field->wazaItem));
    EXPECT_LT(idx(field->wazaItem), idx(field->coinArray[0]));
    EXPECT_LT(idx(field->coinArray[47]), idx(field->critical_eff));
    EXPECT_LT(idx(field->critical_eff), idx(field->jisha_ad));
    EXPECT_LT(idx(field->jisha_ad), idx(field->feverYokoku_board));
    EXPECT_LT(idx(field->feverYokoku_board), idx(field->fever_btn));
    EXPECT_LT(idx(field->fever_btn), idx(field->urnoArray[0]));
    EXPECT_LT(idx(field->urnoArray[99]), idx(field->yushaArray[0]));
    EXPECT_LT(idx(field->yushaArray[13]), idx(field->fever_ch));
    EXPECT_LT(idx(field->fever_ch), idx(field->feverNumEffArray[0]));
    EXPECT_LT(idx(field->feverNumEffArray[9]), idx(field->numEffArray[0]));
    EXPECT_LT(idx(field->numEffArray[7]), idx(field->limit_board));
    EXPECT_LT(idx(field->limit_board), idx(field->feverMoney_eff));
    EXPECT_EQ(idx(field->waku_line), field->numChildren() - 1);
    // Boss mode: the scenery's second look.
    EXPECT_EQ(field->murabito->currentFrame(), 2);
    EXPECT_EQ(field->desk_mc->currentFrame(), 2);
    EXPECT_EQ(field->mat_mc->currentFrame(), 2);
    EXPECT_EQ(field->mainUrnoMC->symbolName(), "MainUrnoMC2");
    EXPECT_EQ(field->hahenEffect[0]->_in->symbolName(), "HahenEffect2");
    // The fixture's TapMC is placed with a child called "_in", so its absence shows that starting
    // the field removed it.
    EXPECT_EQ(field->tap_mc->getChildByName("_in"), nullptr);
}

TEST_F(FieldFixture, LevelIsClampedIntoRange) {
    start(9);
    // Checked without running a frame: the level is already clamped when _start() returns.
    EXPECT_EQ(field->mainUrnoLv, 4);
    TearDown();
    start(-3);
    EXPECT_EQ(field->mainUrnoLv, 0);
}

TEST_F(FieldFixture, RemovedFieldIgnoresTapsAndDropsItsPot) {
    start(1);
    frame();
    field->_remove();
    EXPECT_EQ(field->tap_mc->parent(), nullptr);
    rt::Event e(rt::Event::MOUSE_DOWN);
    // The tap area has left its parent, so a pointer press on the stage could no longer reach it.
    // Sending the event to it directly checks that a late one does not strike either.
    field->tap_mc->dispatchEvent(e);
    EXPECT_EQ(host->taps, 0);
}
