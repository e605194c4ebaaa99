#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "game/CoinEffect.h"
#include "game/Floor.h"
#include "game/FloorYushaMC.h"
#include "game/Souchi.h"
#include "runtime/app/Random.h"
#include "runtime/app/Runtime.h"

using namespace urno;

namespace {

// Adds 1 for each hero that is both visible and in stat 1; the condition is a bool counted as a
// number.
int visibleHeroes(const Floor& f) {
    int n = 0;
    for (auto& h : f.yushaArray) n += h->visible && h->stat == 1;
    return n;
}

int shownDevices(const Floor& f) {
    int n = 0;
    for (auto& s : f.souchiArray) n += s->visible;
    return n;
}

// Each picture is an object of its own with its own width and colour, so a test can tell by
// pointer which one is shown.
std::vector<std::shared_ptr<rt::BitmapData>> pictures(int n) {
    std::vector<std::shared_ptr<rt::BitmapData>> v;
    for (int i = 0; i < n; ++i) v.push_back(rt::BitmapData::solid(10 + i, 10, 0xFF000000u + static_cast<uint32_t>(i)));
    return v;
}

}  // namespace

TEST(Floor, DeviceGrid) {
    rt::Runtime runtime;  // no art: the classes work without their library
    // columns: device index, x, y
    struct Row {
        int k, x, y;
    } rows[] = {{0, 70, 160}, {1, 50, 115},   {2, 70, 70},    {3, 140, 160}, {4, 120, 115},
                {5, 140, 70}, {24, 630, 160}, {25, 610, 115}, {26, 630, 70}};
    Floor f(runtime.symbols(), nullptr, 0);
    for (const auto& r : rows) {
        EXPECT_EQ(Floor::souchiPos(r.k).x, r.x) << r.k;
        EXPECT_EQ(Floor::souchiPos(r.k).y, r.y) << r.k;
        EXPECT_EQ(f.souchiArray[static_cast<size_t>(r.k)]->x, r.x) << r.k;
        EXPECT_EQ(f.souchiArray[static_cast<size_t>(r.k)]->y, r.y) << r.k;
    }
    // Each hero starts just left of its first device and in front of it.
    for (int i = 0; i < 5; ++i) {
        auto p = Floor::souchiPos(5 * i);
        EXPECT_EQ(f.yushaArray[static_cast<size_t>(i)]->x, p.x - 50);
        EXPECT_EQ(f.yushaArray[static_cast<size_t>(i)]->y, p.y + 1);
        EXPECT_EQ(f.yushaArray[static_cast<size_t>(i)]->urnoNum, i < 4 ? 5 : 7);
    }
}

TEST(Floor, HeroesFollowTheDrawnDevices) {
    rt::Runtime runtime;  // no art: the classes work without their library
    // columns: devices owned, devices drawn, heroes working
    struct Row {
        int owned, drawn, heroes;
    } rows[] = {{0, 0, 0},   {1, 1, 1},   {5, 5, 1},   {6, 6, 2},   {10, 10, 2},
                {11, 11, 3}, {20, 20, 4}, {21, 21, 5}, {27, 27, 5}, {30, 27, 5}};
    for (const auto& r : rows) {
        Floor f(runtime.symbols(), nullptr, 0);
        f._open();
        f.setFloorLv(r.owned);
        EXPECT_EQ(f.dispSouchiNum, r.drawn) << r.owned;
        EXPECT_EQ(shownDevices(f), r.drawn) << r.owned;
        EXPECT_EQ(visibleHeroes(f), r.heroes) << r.owned;
        EXPECT_EQ(Floor::yushaNumFor(r.drawn), r.heroes) << r.owned;
    }
    Floor f(runtime.symbols(), nullptr, 0);
    f._open();
    f.setFloorLv(1234);
    EXPECT_EQ(f.info_text1->text(), "あやしい洞窟:1,234個");
    EXPECT_EQ(f.info_text2->text(), "0.0 G/秒");
    f.setFloorLv(-4);
    EXPECT_EQ(f.floorLv, 0);
}

TEST(Floor, ClosedFloorShowsNoHeroesAndStandsStill) {
    rt::Runtime runtime;  // no art: the classes work without their library
    Floor f(runtime.symbols(), nullptr, 2);
    EXPECT_EQ(f.num_text->text(), "3");
    f.setFloorLv(8);  // devices are drawn, but a closed row calls no hero
    EXPECT_EQ(visibleHeroes(f), 0);
    EXPECT_TRUE(f.closedBM->visible);
    f.play_loop();
    EXPECT_EQ(f.yushaArray[0]->stopCnt, 0);
}

TEST(Floor, HeroKeepsToTheDrawnDevicesOfItsBeat) {
    rt::Runtime runtime;  // no art: the classes work without their library
    rt::seedRandom(11);
    Floor f(runtime.symbols(), nullptr, 0);
    f._open();
    f.setFloorLv(3);
    std::set<int> visited;
    int smashes = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        int before = 0;
        for (auto& s : f.souchiArray) before += s->stat == 2;
        f.play_loop();
        auto& h = *f.yushaArray[0];
        if (h.moveStat == 0) visited.insert(h.nowUrnoNum);
        int after = 0;
        for (auto& s : f.souchiArray) after += s->stat == 2;
        smashes += after > before;
        for (int k = 3; k < 27; ++k) ASSERT_EQ(f.souchiArray[static_cast<size_t>(k)]->stat, 0);
    }
    EXPECT_EQ(visited, (std::set<int>{0, 1, 2}));
    EXPECT_GT(smashes, 10);
}

TEST(Souchi, SmashedDeviceStandsAgainAfter110Frames) {
    rt::Runtime runtime;  // no art: the classes work without their library
    Floor f(runtime.symbols(), nullptr, 0);
    Souchi s(runtime.symbols(), &f, 0, pictures(3));
    s._set();
    ASSERT_TRUE(s._break());
    EXPECT_GE(s.pictureNo, 1);
    EXPECT_FALSE(s._break());  // not while smashed
    // The row advances the device after the hero, on the frame of the smash too.
    int frame = 0;
    s.play_loop();
    while (s.stat != 1) {
        ++frame;
        ASSERT_LT(frame, 500);
        if (s.stat == 3) {
            EXPECT_EQ(s.pictureNo, 0);
        }
        s.play_loop();
    }
    // The hero, advanced first, can strike again on the next frame.
    EXPECT_EQ(frame + 1, 110);
    EXPECT_TRUE(s._break());
}

TEST(Souchi, PicturesAndPlaceholders) {
    rt::Runtime runtime;  // no art: the classes work without their library
    Floor f(runtime.symbols(), nullptr, 0);
    Souchi two(runtime.symbols(), &f, 0, pictures(2));
    two._set();
    two._break();
    EXPECT_EQ(two.pictureNo, 1);
    Souchi none(runtime.symbols(), &f, 1, {});
    ASSERT_EQ(none.bitmapDataArray.size(), 2u);
    EXPECT_EQ(none.bitmapDataArray[0]->width(), 65);
    EXPECT_EQ(none.bitmapDataArray[0]->pixelAt(3, 3), 0xFF0000FFu);
    // Buying while a device lies smashed stands it again, still smashed-looking.
    two._set();
    EXPECT_EQ(two.stat, 1);
    EXPECT_EQ(two.pictureNo, 1);
}

TEST(Floor, OpeningAnimationPace) {
    rt::Runtime runtime;  // no art: the classes work without their library
    Floor f(runtime.symbols(), nullptr, 0);
    f.openAnimeBDArray = pictures(4);
    f.closedBM->bitmapData = f.openAnimeBDArray[0];
    f.firstOpen();
    // columns: frame the row is advanced, picture shown (-1: cover hidden)
    std::vector<int> shown;
    for (int frame = 1; frame <= 16; ++frame) {
        f.play_loop();
        int pic = -1;
        for (int k = 0; k < 4; ++k)
            if (f.closedBM->bitmapData == f.openAnimeBDArray[static_cast<size_t>(k)]) pic = k;
        shown.push_back(f.closedBM->visible ? pic : -1);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, -1, -1, -1}));
    EXPECT_EQ(f.openAnimeFlg, 0);
}

TEST(Floor, SmashSoundsPerFloor) {
    // columns: floor index, smash sound
    struct Row {
        int floor;
        const char* sound;
    } rows[] = {{0, "crashSound1vol30"}, {3, "coinSound3vol30"},  {4, "coinSound2vol30"},   {7, "coinSound4vol70"},
                {8, "crashSound7vol70"}, {9, "crashSound6vol70"}, {10, "crashSound5vol30"}, {13, "crashSound1vol30"}};
    for (const auto& r : rows) EXPECT_STREQ(Floor::smashSound(r.floor), r.sound) << r.floor;
}

TEST(Floor, BreakSouchiRefusesWhatIsNotStanding) {
    rt::Runtime runtime;  // no art: the classes work without their library
    Floor f(runtime.symbols(), nullptr, 0);
    f._open();
    f.setFloorLv(2);
    EXPECT_FALSE(f.breakSouchi(-1));
    EXPECT_FALSE(f.breakSouchi(27));
    EXPECT_FALSE(f.breakSouchi(5));  // not drawn
    EXPECT_TRUE(f.breakSouchi(1));
    EXPECT_FALSE(f.breakSouchi(1));
    // A coin rose from the smashed device.
    EXPECT_EQ(f.coinEffArray[0]->stat, 1);
    EXPECT_EQ(f.coinEffArray[0]->x, 50);
    EXPECT_EQ(f.getCoinEffectIndex(), 1);
}

TEST(CoinEffect, RisesThenFades) {
    rt::Runtime runtime;  // no art: the classes work without their library
    CoinEffect c(runtime.symbols(), nullptr, 0, rt::BitmapData::solid(8, 8, 0xFFFFFF00));
    c.y = 100;
    c._set();
    for (int frame = 1; frame <= 24; ++frame) {
        c.play_loop();
        EXPECT_EQ(c.y, 100 - 3 * frame);
        EXPECT_NEAR(c.alpha, frame < 13 ? 1.0 : std::max(0.0, 1 - 0.1 * (frame - 12)), 1e-9) << frame;
        EXPECT_TRUE(c.visible);
    }
    c.play_loop();
    EXPECT_FALSE(c.visible);
    EXPECT_FALSE(c._isActive());
}
