// Holding the pot: a steady five strikes a second after the press's own,
// none once the finger lifts or slides off, a pause while the pot is down.
#include <gtest/gtest.h>

#include "FieldFixture.h"
#include "game/CharaField.h"

using namespace urno;
using potfield::FieldFixture;

TEST_F(FieldFixture, HoldingThePotStrikesFiveTimesASecondUntilLifted) {
    start(3);
    frame();
    // The paper fan's strikes do no damage: the pot stands the whole hold.
    takeHarisen();
    press(*field->tap_mc);
    EXPECT_EQ(host->taps, 1) << "the press strikes at once";
    std::vector<int> perSecond;
    for (int s = 0; s < 3; ++s) {
        const int before = host->taps;
        frame(24);
        perSecond.push_back(host->taps - before);
    }
    EXPECT_EQ(perSecond, (std::vector<int>{5, 5, 5}));
    EXPECT_EQ(host->count("harisenSound"), 16) << "each held strike sounds as a tap does";
    release(*field->tap_mc);
    const int lifted = host->taps;
    frame(48);
    EXPECT_EQ(host->taps, lifted) << "lifting stops at once";
    EXPECT_DOUBLE_EQ(field->tap_mc->scaleX, 1);
}

TEST_F(FieldFixture, SlidingOffThePotStopsTheHold) {
    start(4);
    frame();
    press(*field->tap_mc);
    frame(3);
    const int held = host->taps;
    runtime.application().stage().pointerMove(-500, -500);
    frame(48);
    EXPECT_EQ(host->taps, held);
}

TEST_F(FieldFixture, AHeldPotThatBreaksWaitsForTheNextOne) {
    start(0);
    frame();
    press(*field->tap_mc);
    for (int i = 0; i < 200 && field->mainUrnoStat == 1; ++i) frame();
    ASSERT_EQ(field->mainUrnoStat, 2) << "held strikes break the pot";
    const int atBreak = host->taps;
    while (field->mainUrnoStat != 1) {
        frame();
        EXPECT_EQ(host->taps, atBreak) << "no strikes on a broken pot";
    }
    frame(24);
    EXPECT_GT(host->taps, atBreak) << "the next pot is struck while the press stays";
}
