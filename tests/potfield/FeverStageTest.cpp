// The pot field's side of a fever time: the offer, the start, the march-in,
// the waves, steering, hits, the run-off and the reset.
#include <gtest/gtest.h>

#include <cmath>

#include "FieldFixture.h"
#include "game/FieldArt.h"

using namespace urno;
using potfield::FieldFixture;

namespace {

// Counts over the whole pool, since pots are switched on and off in place and the array keeps its
// size.
int activePots(const CharaField& f) {
    int n = 0;
    for (auto& u : f.urnoArray) n += u->_isActive();
    return n;
}

}  // namespace

struct FeverFixture : FieldFixture {
    // Offered, started, and marched in: the first frame of play is next.
    void toPlay() {
        // Callers run start() and a frame first. The march-in holds state 2 for 72 frames, the
        // next frame gives 3 and the one after gives 4, hence 74. The wave counter doesn't move
        // during these frames.
        field->setFeverTime();
        field->startFeverTime();
        frame(74);
        ASSERT_EQ(field->feverDispStat, 4);
    }
    // Sets the hold flag by hand instead of pressing, so a test can steer without depending on
    // what lies under the finger. The height is in the field's own coordinates and is converted,
    // because the pointer works in stage coordinates.
    void holdFinger(double fieldY) {
        rt::Point p = field->localToGlobal({320, fieldY});
        runtime.application().stage().pointerMove(p.x, p.y);
        field->feverTapFlg = 1;
    }
};

TEST_F(FeverFixture, OfferShowsTheButtonAndItsPressAsksTheScreen) {
    start(1);
    frame();
    // Counts left over from before, so that the zeros checked below prove that the offer clears
    // them.
    field->feverUrnoNumArray = {3, 2, 1, 1};
    press(*field->fever_btn);  // not offered yet
    EXPECT_EQ(host->feverStarts, 0);
    field->setFeverTime();
    EXPECT_EQ(field->feverDispStat, 1);
    EXPECT_TRUE(field->fever_btn->visible);
    EXPECT_FALSE(field->feverYokoku_board->visible);
    EXPECT_EQ(field->feverUrnoNumArray, (std::array<int32_t, 4>{0, 0, 0, 0}));
    // The pot can still be struck while the fever is offered.
    frame(3);
    EXPECT_EQ(field->mainUrnoStat, 1);
    // The button only passes the wish on to the host; the fever itself begins when startFeverTime
    // is called.
    press(*field->fever_btn);
    EXPECT_EQ(host->feverStarts, 1);
}

TEST_F(FeverFixture, StartMarchesThePartyInAndTurnsTheFigure) {
    start(1);
    // A rest height other than 0 shows that the rumble swings around the host's value and not
    // around the origin.
    host->stdYv = -88;
    frame();
    field->setFeverTime();
    field->startFeverTime();
    EXPECT_EQ(field->feverDispStat, 2);
    EXPECT_FALSE(field->tap_mc->visible);
    EXPECT_FALSE(field->fever_btn->visible);
    EXPECT_FALSE(field->ch->visible);
    EXPECT_TRUE(field->limit_board->visible);
    auto limitText =
        std::dynamic_pointer_cast<rt::TextField>(FieldArt::path(field->limit_board.get(), "_in.time_text"));
    ASSERT_TRUE(limitText);
    EXPECT_EQ(limitText->text(), "30");
    EXPECT_TRUE(field->fever_ch->visible);
    // A negative scale mirrors the figure for the march-in; it turns back when state 3 begins.
    EXPECT_LT(field->fever_ch->scaleX, 0);
    EXPECT_DOUBLE_EQ(field->fever_ch->x, field->ch->x);
    EXPECT_EQ(field->jinariFlg, 1);
    EXPECT_EQ(host->jinari, (std::vector<int>{1}));
    const double Y = field->fever_ch->y;
    // Height of each hero relative to the figure, in pool order; y grows downwards, so hero 3
    // starts 60 above it and hero 6 starts 60 below.
    const double dy[] = {0, -40, 40, -60, -20, 20, 60, -80, -40, 0, 40, 80, -60, 20};
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(field->yushaArray[static_cast<size_t>(i)]->stat, 1);
        EXPECT_DOUBLE_EQ(field->yushaArray[static_cast<size_t>(i)]->y, Y + dy[i]) << i;
    }
    frame(72);
    EXPECT_EQ(field->feverDispStat, 2);
    // The field rumbles around its rest position meanwhile.
    EXPECT_LE(std::abs(field->x - 0), 1);
    EXPECT_LE(std::abs(field->y + 88), 1);
    frame();
    EXPECT_EQ(field->feverDispStat, 3);
    EXPECT_GT(field->fever_ch->scaleX, 0);
    frame();
    EXPECT_EQ(field->feverDispStat, 4);
    // columns: hero -> station x (front column 260, rear 110)
    const int stations[] = {260, 260, 260, 210, 210, 210, 210, 160, 160, 160, 160, 160, 110, 110};
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(field->yushaArray[static_cast<size_t>(i)]->stat, 2);
        EXPECT_EQ(field->yushaArray[static_cast<size_t>(i)]->stdX, stations[i]) << i;
    }
}

TEST_F(FeverFixture, WavesComeEveryEightFramesFromTheCarriedCounter) {
    start(0);
    frame();
    // The counter isn't reset by a new fever, so the first wave comes early: from 3 it reaches 8
    // on the fifth frame of play.
    field->urnoSetCnt = 3;  // left by an earlier fever time
    toPlay();
    // Seeded after the march-in, so the draws for the waves start from a known point.
    rt::seedRandom(99);
    frame(4);  // counts 4..7
    EXPECT_EQ(activePots(*field), 0);
    frame();  // the wave
    int first = activePots(*field);
    EXPECT_GT(first, 0);
    EXPECT_LE(first, 12);
    for (auto& u : field->urnoArray) {
        if (!u->_isActive()) continue;
        EXPECT_DOUBLE_EQ(u->x, 610);  // placed at 620, then the frame's scroll
        // Rows lie 70 apart from y 200, so a pot in a row gives a whole number here.
        const double row = (u->y - 200) / 70;
        EXPECT_DOUBLE_EQ(row, std::floor(row));
    }
    // In seven frames the pots move only from 610 to 540, still far from the party, so none can be
    // broken or leave and the count must hold.
    frame(7);
    EXPECT_EQ(activePots(*field), first);
    frame();
    EXPECT_GT(activePots(*field), first);
}

TEST_F(FeverFixture, PotKindsComeInTheirShares) {
    start(0);
    frame();
    toPlay();
    std::array<int, 4> kinds{};
    for (int wave = 0; wave < 400; ++wave) {
        // Emptying the pool before each wave counts that wave alone and keeps the pool from
        // filling up.
        for (auto& u : field->urnoArray) u->_del();
        // With the counter at its maximum, the next frame brings a wave without waiting eight
        // frames.
        field->urnoSetCnt = CharaField::URNO_SET_CNT_MAX;
        frame();
        for (auto& u : field->urnoArray)
            if (u->_isActive()) ++kinds[static_cast<size_t>(u->getType())];
    }
    const int total = kinds[0] + kinds[1] + kinds[2] + kinds[3];
    // Six pots a wave on average makes about 2400 over 400 waves, enough for the rarest kind, at
    // one in a hundred, to show up some 24 times.
    EXPECT_NEAR(total, 400 * 6, 300);
    EXPECT_NEAR(kinds[0] / double(total), 0.80, 0.04);
    EXPECT_NEAR(kinds[1] / double(total), 0.15, 0.03);
    EXPECT_NEAR(kinds[2] / double(total), 0.04, 0.015);
    EXPECT_NEAR(kinds[3] / double(total), 0.01, 0.008);
}

TEST_F(FeverFixture, PotOverlappedByTwoEntriesScoresForEach) {
    start(0);
    frame();
    toPlay();
    // Keeps the next wave away for the two frames this test runs, so the pot set below is the only
    // one.
    field->urnoSetCnt = 0;
    auto& a = *field->yushaArray[0];
    auto& b = *field->yushaArray[9];  // same row as hero 0, one column back
    b.x = a.x - 40;
    b.y = a.y;
    // Hold the party still, and only these two near the pot.
    for (auto& h : field->yushaArray) {
        h->stat = 0;
        if (h.get() != &a && h.get() != &b) h->x = -900;
    }
    // The figure breaks pots as well, so it has to be out of reach or it could add a third hit.
    field->fever_ch->x = -900;
    // The frame scrolls the pot 10 to the left before the hits are checked, so it ends at a.x -
    // 20, halfway between the two heroes at a.x and a.x - 40.
    field->setFeverUrno(2, static_cast<int32_t>(a.x - 10), static_cast<int32_t>(a.y));
    frame();
    // One pot counts once for each hero touching it in the same frame, and the number effect and
    // both sounds come twice as well.
    EXPECT_EQ(field->feverUrnoNumArray[2], 2);
    EXPECT_EQ(field->urnoArray[0]->stat, 2);
    int numbers = 0;
    for (auto& n : field->feverNumEffArray) numbers += n->_isActive();
    EXPECT_EQ(numbers, 2);
    EXPECT_EQ(field->feverNumEffArray[0]->num_text->text(), "5G");
    EXPECT_EQ(host->count("crashSoundvol70"), 2);
    EXPECT_EQ(host->count("coinSound3vol70"), 2);
    // Broken pots score no more.
    frame();
    EXPECT_EQ(field->feverUrnoNumArray[2], 2);
}

TEST_F(FeverFixture, HitBoxIsTwoThirdsOfTheHeroEachWay) {
    start(0);
    frame();
    toPlay();
    // With the heroes stopped and far off, the figure is the only one left that can hit.
    for (auto& h : field->yushaArray) {
        h->stat = 0;
        h->x = -900;
    }
    field->urnoSetCnt = 0;
    const double fx = field->fever_ch->x, fy = field->fever_ch->y;
    // columns: pot offset from the figure (after the frame's 10 to the left) -> hit
    struct Row {
        double dx, dy;
        bool hit;
    };
    // Each axis is checked by itself: the pot at -43, 43 is about 61 away in a straight line and
    // still hits. The limit lies between 43.3 and 43.4.
    const Row rows[] = {{43, 0, true}, {43.4, 0, false}, {-43, 43, true}, {0, 43.4, false}, {0, -43.3, true}};
    for (const Row& r : rows) {
        for (auto& u : field->urnoArray) u->_del();
        field->feverUrnoNumArray.fill(0);
        // The added 10 makes up for the scroll, so the pot is at exactly dx when the hit is
        // checked.
        field->urnoArray[0]->x = fx + r.dx + 10;
        field->urnoArray[0]->y = fy + r.dy;
        field->urnoArray[0]->_set(0);
        field->urnoSetCnt = 0;
        frame();
        EXPECT_EQ(field->feverUrnoNumArray[0], r.hit ? 1 : 0) << r.dx << "," << r.dy;
    }
}

TEST_F(FeverFixture, PotsLeaveBelowXZeroAndHideOutsideTheBand) {
    start(0);
    frame();
    toPlay();
    // The party is moved away so that nothing breaks the pot on its way out.
    for (auto& h : field->yushaArray) h->x = -900;
    field->fever_ch->x = -900;
    field->urnoSetCnt = -100000;  // no waves
    field->setFeverUrno(1, 25, 40);
    auto& u = *field->urnoArray[0];
    frame();
    EXPECT_FALSE(u.visible);  // y 40 lies above the band
    // Hiding doesn't end a pot: it goes on scrolling, and its visibility is decided anew each
    // frame, so it shows again once its y is inside the band.
    EXPECT_TRUE(u._isActive());
    EXPECT_DOUBLE_EQ(u.x, 15);
    u.y = 300;
    frame();
    EXPECT_TRUE(u.visible);
    EXPECT_DOUBLE_EQ(u.x, 5);
    frame();
    EXPECT_FALSE(u._isActive());  // x -5
}

TEST_F(FeverFixture, SteeringScrollsOnlyWhileHeldAndWithinLimits) {
    start(0);
    frame();
    toPlay();
    field->urnoSetCnt = -100000;
    // Steering compares the finger with this height: below it the stage goes up, above it the
    // stage comes down.
    const int line = field->CH_STD_Y;
    frame(5);
    EXPECT_EQ(field->scrollY, 0);  // no finger
    // On the line with no direction yet: nothing.
    holdFinger(line);
    // A finger exactly on the line sets no direction of its own, and with none set before there is
    // nothing to carry on.
    frame(5);
    EXPECT_EQ(field->scrollY, 0);
    EXPECT_EQ(field->feverMoveMukiFlg, 0);
    // Below the line: the party lurches and the stage goes up.
    holdFinger(line + 50);
    // The villager is taken as a sample of the scenery, which has to move with the background by
    // the same 10 a frame.
    const double muraY = field->murabito->y;
    frame();
    EXPECT_EQ(field->feverMoveMukiFlg, -1);
    EXPECT_EQ(field->scrollY, -10);
    EXPECT_DOUBLE_EQ(field->haikei->haikeiArray[0]->y, -10);
    EXPECT_DOUBLE_EQ(field->murabito->y, muraY - 10);
    EXPECT_EQ(field->yushaArray[0]->moveYStartFlg, 1);
    // At 10 a frame this would go 1000 further, so the scroll must be stopped at its limit.
    frame(100);
    EXPECT_EQ(field->scrollY, CharaField::SCROLL_Y_MIN);
    // On the line the last direction holds.
    holdFinger(line);
    frame();
    EXPECT_EQ(field->feverMoveMukiFlg, -1);
    // Above: down to the other limit.
    holdFinger(line - 50);
    // Twice as many frames, because the stage now has to cross the whole range from the lower
    // limit to the upper one.
    frame(200);
    EXPECT_EQ(field->feverMoveMukiFlg, 1);
    EXPECT_EQ(field->scrollY, CharaField::SCROLL_Y_MAX);
    // Finger up anywhere on the screen stops it.
    field->feverTapFlg = 1;
    // The release is heard by the stage, so it ends the hold wherever the finger leaves the
    // screen.
    rt::Point up = field->localToGlobal({320, 480});
    runtime.application().stage().pointerUp(up.x, up.y);
    EXPECT_EQ(field->feverTapFlg, 0);
}

TEST_F(FeverFixture, FingerDownOnTheBackgroundHoldsOnlyDuringPlay) {
    start(0);
    frame();
    rt::Event down(rt::Event::MOUSE_DOWN);
    // The handler is called directly, before any fever, so it must itself refuse to set the flag
    // outside play.
    field->_haikei_tapDown(down);
    EXPECT_EQ(field->feverTapFlg, 0);
    toPlay();
    // The rear heroes stand near x 110, close to the press at 100, so the party is cleared away
    // and the press meets the background.
    for (auto& h : field->yushaArray) h->x = -900;
    field->fever_ch->x = -900;
    rt::Point p = field->localToGlobal({100, 480});
    runtime.application().stage().pointerDown(p.x, p.y);
    EXPECT_EQ(field->feverTapFlg, 1);
    runtime.application().stage().pointerUp(p.x, p.y);
    EXPECT_EQ(field->feverTapFlg, 0);
}

TEST_F(FeverFixture, FullFeverNumberPoolReusesTheLeftmost) {
    start(0);
    // All ten numbers are in use, so a new one has to take over an old one. The smallest x is 120,
    // held by entries 3 and 4, and the earlier entry wins the tie.
    const int xs[] = {500, 300, 700, 120, 120, 400, 650, 220, 330, 610};
    for (int i = 0; i < 10; ++i) field->feverNumEffArray[static_cast<size_t>(i)]->_set(xs[i], 100, 1);
    field->setFeverNumEffect(50, 60, 10);
    EXPECT_DOUBLE_EQ(field->feverNumEffArray[3]->x, 50);  // the first of the two at 120
    EXPECT_DOUBLE_EQ(field->feverNumEffArray[4]->x, 120);
    EXPECT_EQ(field->feverNumEffArray[3]->num_text->text(), "10G");
    // None below 640: nothing shown.
    for (auto& n : field->feverNumEffArray) n->_set(700, 100, 1);
    field->setFeverNumEffect(50, 60, 10);
    for (auto& n : field->feverNumEffArray) EXPECT_DOUBLE_EQ(n->x, 700);
}

TEST_F(FeverFixture, EndRunsThePartyOffAndCloseResetsTheStage) {
    start(0);
    host->stdYv = -88;
    frame();
    toPlay();
    // Long enough for several waves, so there are pots on the stage when the fever ends.
    frame(40);
    EXPECT_GT(activePots(*field), 0);
    field->feverUrnoNumArray = {4, 3, 2, 1};
    field->endFeverTime();
    EXPECT_EQ(field->feverDispStat, 5);
    EXPECT_EQ(field->jinariFlg, 0);
    // The rumble may have left the field a pixel off, so the end puts it back exactly on its rest
    // height.
    EXPECT_DOUBLE_EQ(field->y, -88);
    EXPECT_EQ(host->jinari.back(), 0);
    for (auto& h : field->yushaArray) EXPECT_EQ(h->stat, 3);
    const int pots = activePots(*field);
    // The party needs these frames to run out of sight. Scrolling has stopped, so the pots hold
    // their places until the second step clears them.
    frame(60);
    for (auto& h : field->yushaArray) EXPECT_FALSE(h->_isActive());
    EXPECT_DOUBLE_EQ(field->fever_ch->x, 840);
    EXPECT_EQ(activePots(*field), pots);  // pots stay where they are
    // The closing step comes after the run-off: it empties the pots and the counts, puts scenery
    // and figure back where they started and brings the usual controls back.
    field->endFeverTime2();
    EXPECT_EQ(field->feverDispStat, 0);
    EXPECT_EQ(activePots(*field), 0);
    EXPECT_EQ(field->feverUrnoNumArray, (std::array<int32_t, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(field->fever_ch->visible);
    EXPECT_DOUBLE_EQ(field->murabito->x, field->MURABITO_STD_X);
    EXPECT_DOUBLE_EQ(field->desk_mc->x, field->DESK_STD_X);
    EXPECT_DOUBLE_EQ(field->fever_ch->x, field->CH_STD_X);
    EXPECT_DOUBLE_EQ(field->haikei->haikeiArray[0]->x, -100);
    EXPECT_TRUE(field->tap_mc->visible);
    EXPECT_TRUE(field->ch->visible);
    EXPECT_TRUE(field->feverYokoku_board->visible);
}

TEST_F(FeverFixture, PotCycleAndHeroStandStillDuringTheFever) {
    start(0);
    frame();
    // Brings the pot into state 2 with its counter at 0, so any step of its cycle during the fever
    // would show.
    field->setDamageUrno(12);
    ASSERT_EQ(field->mainUrnoStat, 2);
    field->setFeverTime();
    field->startFeverTime();
    // 74 frames of march-in and 26 of play, so both parts of the fever are covered.
    frame(100);
    EXPECT_EQ(field->mainUrnoStat, 2);
    EXPECT_EQ(field->mainUrnoDispCnt, 0);
}

TEST_F(FeverFixture, CountdownBoardWarnsFromThreeSeconds) {
    start(0);
    auto in = field->limit_board->child<rt::MovieClip>("_in");
    ASSERT_TRUE(in);
    // columns: seconds left -> look of the board
    const std::pair<int, int> rows[] = {{30, 1}, {4, 1}, {3, 2}, {0, 2}, {720, 1}};
    for (auto [left, look] : rows) {
        field->dispFeverLimit(left);
        EXPECT_EQ(in->currentFrame(), look) << left;
        EXPECT_EQ(in->child<rt::TextField>("time_text")->text(), std::to_string(left));
    }
}
