#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/YScroll.h"
#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/Shape.h"

using namespace urno;

namespace {

// A column like the game screen's: the lead at its rest position 12 and two
// followers below it, in a screen that fills the stage.
struct Column {
    std::shared_ptr<rt::Sprite> screen = std::make_shared<rt::Sprite>();
    std::shared_ptr<rt::Sprite> lead = std::make_shared<rt::Sprite>();
    std::shared_ptr<rt::Sprite> row0 = std::make_shared<rt::Sprite>();
    std::shared_ptr<rt::Sprite> row1 = std::make_shared<rt::Sprite>();
    std::unique_ptr<YScroll> s;
    static constexpr int MAX = 12, MIN = -1000;
    Column() {
        lead->y = MAX;
        row0->y = 512;
        row1->y = 738.7;  // standard positions are cut to whole units
        s = std::make_unique<YScroll>(std::vector<rt::DisplayObjectPtr>{lead, row0, row1}, screen.get(), MAX, MIN);
    }
    // Press at 500, then a drag that ends with a step of `last` units upward.
    void flick(double first, double last) {
        s->_tapDown(500);
        s->_tapMove(500 - first);
        s->_tapMove(500 - first - last);
        s->_tapUp();
    }
};

}  // namespace

TEST(YScroll, DragStartsBeyondTenWholeUnits) {
    // columns: pointer travel, expected lead y after the move, drag started
    struct Row {
        double travel;
        double leadY;
        int flg;
    } rows[] = {
        {10.9, 12, 1},                        // whole units 10: still a tap
        {-10.9, 12, 1},    {11, 12 - 11, 3},  // the first step carries the whole distance
        {-11, 12 + 11, 3}, {25.5, 12 - 25.5, 3},
    };
    for (const auto& r : rows) {
        Column c;
        c.s->_tapDown(400);
        c.s->_tapMove(400 - r.travel);
        EXPECT_DOUBLE_EQ(c.lead->y, r.leadY) << r.travel;
        EXPECT_EQ(c.s->mouseDownFlg, r.flg) << r.travel;
        // Followers keep their offset from their cut standard position.
        if (r.flg == 3) {
            EXPECT_DOUBLE_EQ(c.row1->y, 738 - (12 - r.leadY)) << r.travel;
        }
        c.s->_tapUp();
        EXPECT_EQ(c.s->mouseDownFlg, 0);
    }
}

TEST(YScroll, GlideDecaysAndStopsUnderATenth) {
    // columns: last drag step, frames the glide lasts, distance glided
    struct Row {
        double last;
        int frames;
        double distance;
    } rows[] = {
        {30, 112, 568.07},
        {10, 90, 188.0},
    };
    for (const auto& r : rows) {
        Column c;
        c.s->MIN_Y = -100000;  // no spring-back in the way
        c.flick(20, r.last);
        double start = c.lead->y;
        int frames = 0;
        while (c.s->loopMovementY != 0 && frames < 1000) {
            c.s->play_loop();
            ++frames;
        }
        EXPECT_EQ(frames, r.frames) << r.last;
        EXPECT_NEAR(start - c.lead->y, r.distance, 0.05) << r.last;
        double rest = c.lead->y;
        c.s->play_loop();
        EXPECT_EQ(c.lead->y, rest);
    }
}

TEST(YScroll, LastStepUnderOneUnitDoesNotGlide) {
    Column c;
    c.s->MIN_Y = -100000;
    c.flick(20, 0.6);
    double at = c.lead->y;
    for (int i = 0; i < 50; ++i) c.s->play_loop();
    EXPECT_EQ(c.lead->y, at);
    EXPECT_FALSE(c.s->isScrolling());
}

TEST(YScroll, PressDuringGlideHoldsTheColumnWhileSpeedDecays) {
    Column c;
    c.s->MIN_Y = -100000;
    c.flick(20, 30);
    c.s->play_loop();
    c.s->_tapDown(300);
    c.s->_tapUp();
    double at = c.lead->y;
    int scrolling = 0;
    while (c.s->isScrolling()) {
        c.s->play_loop();
        ++scrolling;
    }
    EXPECT_EQ(c.lead->y, at);
    EXPECT_EQ(scrolling, 52);  // 28.5 * 0.95^52 < 2 <= 28.5 * 0.95^51
}

TEST(YScroll, OvershootSpringsBackInEighths) {
    // columns: lead y at release, limit it returns to
    struct Row {
        double y;
        int limit;
    } rows[] = {{Column::MAX + 40, Column::MAX}, {Column::MIN - 40, Column::MIN}};
    for (const auto& r : rows) {
        Column c;
        c.lead->y = r.y;
        std::vector<double> steps;
        for (int i = 0; i < 8; ++i) {
            double before = c.lead->y;
            c.s->play_loop();
            steps.push_back(std::abs(before - c.lead->y));
        }
        EXPECT_EQ(steps, std::vector<double>(8, 5.0)) << r.y;
        EXPECT_EQ(c.lead->y, r.limit) << r.y;
        EXPECT_NE(c.s->zeroFlg, 0);  // the final zero step is still to come
        c.s->play_loop();
        EXPECT_EQ(c.lead->y, r.limit);
        EXPECT_EQ(c.s->zeroFlg, 0);
        EXPECT_EQ(c.s->loopMovementY, 0);
        EXPECT_DOUBLE_EQ(c.row0->y, 512 + (r.limit - 12));
    }
}

TEST(YScroll, OddOvershootLandsExactlyOnTheLimit) {
    Column c;
    c.lead->y = Column::MAX + 13;
    for (int i = 0; i < 20; ++i) c.s->play_loop();
    EXPECT_EQ(c.lead->y, Column::MAX);
    EXPECT_EQ(c.s->zeroFlg, 0);
}

TEST(YScroll, PressesDuringSpringBackAreRefused) {
    Column c;
    c.lead->y = Column::MAX + 40;
    c.s->play_loop();
    c.s->_tapDown(300);
    EXPECT_EQ(c.s->mouseDownFlg, 0);
    c.s->_tapMove(200);
    EXPECT_DOUBLE_EQ(c.lead->y, Column::MAX + 35);
    // setStdPosition ends the spring-back, and presses work again at once.
    c.s->setStdPosition();
    EXPECT_EQ(c.lead->y, Column::MAX);
    EXPECT_EQ(c.s->zeroFlg, 0);
    c.s->_tapDown(300);
    EXPECT_EQ(c.s->mouseDownFlg, 1);
}

TEST(YScroll, LockFreezesEverythingButRelease) {
    Column c;
    c.s->_tapDown(300);
    c.s->_lock();
    c.s->_tapMove(100);
    EXPECT_EQ(c.lead->y, Column::MAX);
    c.s->_tapUp();
    EXPECT_EQ(c.s->mouseDownFlg, 1);  // _tapUp is locked out too ...
    c.s->_noTouch();
    EXPECT_EQ(c.s->mouseDownFlg, 0);  // ... but the second release handler is not
    c.lead->y = Column::MAX + 40;
    c.s->play_loop();
    EXPECT_EQ(c.lead->y, Column::MAX + 40);
    c.s->_unlock();
    c.s->play_loop();
    EXPECT_DOUBLE_EQ(c.lead->y, Column::MAX + 35);
}

TEST(YScroll, RollOutAppliesOneLastStepEvenBeforeADrag) {
    Column c;
    c.s->_tapDown(300);
    c.s->_tapMove(295);  // not yet a drag
    c.s->_tapOUT(294);
    EXPECT_EQ(c.s->mouseDownFlg, 0);
    EXPECT_DOUBLE_EQ(c.lead->y, Column::MAX - 6);
    EXPECT_DOUBLE_EQ(c.s->loopMovementY, 6);
}

TEST(YScroll, IsScrollingFromTwoUnitsPerFrame) {
    Column c;
    EXPECT_FALSE(c.s->isScrolling());
    c.s->loopMovementY = -2;
    EXPECT_TRUE(c.s->isScrolling());
    c.s->loopMovementY = 1.99;
    EXPECT_FALSE(c.s->isScrolling());
    // A spring-back of 12 units moves 1.5 per frame: not "scrolling".
    c.s->loopMovementY = 0;
    c.lead->y = Column::MAX + 12;
    c.s->play_loop();
    EXPECT_FALSE(c.s->isScrolling());
}

TEST(YScroll, ListensOnTheScreenAheadOfItsOtherHandlers) {
    rt::Runtime runtime;
    auto& stage = runtime.application().stage();
    Column c;
    auto pad = std::make_shared<rt::Shape>(640, 960, 0xFF000000);
    c.screen->addChild(pad);
    stage.addChild(c.screen);
    double leadSeen = -1;
    c.screen->addEventListener(rt::Event::MOUSE_MOVE, [&](rt::Event&) { leadSeen = c.lead->y; });
    c.s->_start();
    stage.pointerDown(100, 500);
    stage.pointerMove(100, 480);
    EXPECT_EQ(c.lead->y, Column::MAX - 20);
    EXPECT_EQ(leadSeen, Column::MAX - 20);
    stage.pointerUp(100, 480);
    EXPECT_EQ(c.s->mouseDownFlg, 0);
    c.s->_remove();
    stage.pointerDown(100, 500);
    EXPECT_EQ(c.s->mouseDownFlg, 0);
    stage.removeChild(c.screen);
}

// The wheel flicks the column: one notch towards the player glides it up
// about a row, turning back past the top springs it back to its rest; no
// wheel while a finger holds it or the scroller is locked.
TEST(YScroll, WheelGlidesAndSpringsBackLikeAFlick) {
    Column c;
    c.s->_start();
    auto wheel = [&](double notches) {
        rt::Event e(rt::Event::MOUSE_WHEEL, true);
        e.delta = notches;
        c.screen->dispatchEvent(e);
    };
    auto settle = [&] {
        for (int i = 0; i < 1000 && (c.s->loopMovementY != 0 || c.s->zeroFlg != 0); ++i) c.s->play_loop();
    };
    wheel(-1);
    settle();
    EXPECT_NEAR(12 - c.lead->y, 6 * 0.95 / 0.05, 8) << "one notch: a glide of about a row";
    EXPECT_DOUBLE_EQ(c.row0->y - c.lead->y, 500) << "the followers come along";
    double down = c.lead->y;
    wheel(-1);
    wheel(-1);
    settle();
    EXPECT_LT(c.lead->y, down - 1.5 * (12 - down)) << "turning on adds speed";
    wheel(5);
    settle();
    EXPECT_EQ(c.lead->y, Column::MAX) << "past the top: back to rest";
    c.s->_tapDown(400);
    wheel(-1);
    EXPECT_EQ(c.s->loopMovementY, 0) << "held by a finger";
    c.s->_tapUp();
    c.s->_lock();
    wheel(-1);
    EXPECT_EQ(c.s->loopMovementY, 0) << "locked";
}
