// Where the "while you were away" banner stands on the real game screen: on
// none of the things a player presses, in the states a return can find.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameRegistry.h"
#include "core/Main.h"
#include "game/AwayBanner.h"
#include "game/CharaField.h"
#include "game/FloorPop.h"
#include "game/GameScene.h"
#include "game/Haikei.h"
#include "game/WazaItem.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/Event.h"
#include "runtime/library/Library.h"
#include "runtime/text/TextLayout.h"
#include "shop/DataScene.h"
#include "shop/ShopScene.h"
#include "tests/common/GameTestEnv.h"

namespace {

bool overlaps(const rt::Rect& a, const rt::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool shown(const rt::DisplayObject& o) {
    for (const rt::DisplayObject* p = &o; p; p = p->parent())
        if (!p->visible) return false;
    return true;
}

class AwayBannerPlaceTest : public ::testing::Test, protected urnotest::GameTestEnv {
protected:
    void SetUp() override {
        rt::installTextRasterizer(runtime);
        dir = urnotest::freshDir("awayplace");
        resetWorld();
        runtime.library().load(std::string(URNO_BINARY_DIR) + "/assets");
        urno::registerGame(runtime.classes());
    }
    void TearDown() override { cleanUp(); }

    urno::GameScene& playing(int w, int h, bool feverOffered) {
        launchGame(w, h, std::make_unique<urno::GameRegistry>());
        auto& m = *main;
        m.gameStartFlg = 1;
        m.tutoFlg = 5;
        m.opPlayFlg = 1;
        m.floorOpenFlgArray[0] = 1;
        m.souchiNumArray[0] = 3;
        // A fever is offered when the last one is long past.
        m.lastFeverTime = feverOffered ? 1 : clock->wallMs();
        for (int i = 0; i < 60 && !(m.gameScene && game().gameFlg == 1 && m.culcFlg == 3); ++i) frames(1);
        frames(2);
        return game();
    }
    urno::GameScene& game() { return static_cast<urno::GameScene&>(*main->gameScene); }
    std::shared_ptr<urno::AwayBanner> banner() {
        return std::dynamic_pointer_cast<urno::AwayBanner>(main->getChildByName("awayBanner"));
    }

    // Everything shown that answers a press or a release, apart from what
    // lies under the whole screen (the stage, Main, the scene: they drag the
    // list) and the field's background (it steers only during a fever,
    // when the banner waits).
    void controls(const rt::DisplayObjectPtr& o, std::vector<rt::DisplayObjectPtr>& out) {
        if (!o->visible) return;
        const bool whole = o.get() == &stage() || o.get() == main.get() || o.get() == main->gameScene.get() ||
                           o.get() == static_cast<rt::DisplayObject*>(game().chara_field->haikei.get());
        if (!whole && o != banner() &&
            (o->hasEventListener(rt::Event::MOUSE_DOWN) || o->hasEventListener(rt::Event::MOUSE_UP)))
            out.push_back(o);
        if (auto c = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(o))
            for (auto& k : c->children()) controls(k, out);
    }
    void expectClearOfControls(const std::string& where) {
        auto b = banner();
        ASSERT_TRUE(b) << where;
        ASSERT_EQ(b->stat, 1) << where;
        const rt::Rect mine = b->getBounds();
        std::vector<rt::DisplayObjectPtr> found;
        controls(stage().self(), found);
        EXPECT_GE(found.size(), 8u) << where;  // the buttons, the tap areas, the pot
        for (auto& c : found) {
            if (!shown(*c)) continue;
            EXPECT_FALSE(overlaps(mine, c->getBounds())) << where << ": covers " << c->name;
        }
        // Nothing shown on the stage past the banner's own edges.
        EXPECT_GE(mine.x, 0) << where;
        EXPECT_LE(mine.x + mine.width, 640) << where;
    }
};

TEST_F(AwayBannerPlaceTest, CoversNoControlAndClosesOnATap) {
    // device screen | fever offered (its start button shown)
    const struct {
        int w, h;
        bool fever;
    } cases[] = {{640, 1136, false}, {640, 1136, true}, {640, 960, false}, {640, 960, true}, {1080, 1920, true}};
    for (const auto& c : cases) {
        const std::string where = std::to_string(c.w) + "x" + std::to_string(c.h) + (c.fever ? " fever" : "");
        auto& g = playing(c.w, c.h, c.fever);
        ASSERT_EQ(g.feverTime.feverStat, c.fever ? 1 : 0) << where;
        urno::AwayBanner::notify(*main, 7200000, 15300);
        frames(10);  // slid in
        expectClearOfControls(where);
        // A tap on it closes it and reaches nothing below.
        const int before = main->soundNg;
        rt::Point p = centre(*banner());
        stage().pointerDown(p.x, p.y);
        stage().pointerUp(p.x, p.y);
        EXPECT_EQ(banner()->stat, 0) << where;
        EXPECT_FALSE(banner()->visible) << where;
        EXPECT_EQ(g.floor_pop->stat, 0) << where;
        EXPECT_EQ(main->soundNg, before) << where;
        cleanUp();
        dir = urnotest::freshDir("awayplace");
    }
}

TEST_F(AwayBannerPlaceTest, GivesWayToASpecialMoveItemBesideTheHero) {
    auto& g = playing(640, 1136, false);
    urno::AwayBanner::notify(*main, 600000, 5000);
    frames(2);
    ASSERT_EQ(banner()->stat, 1);
    // An item comes to rest on the floor line where the banner stands.
    auto& item = *g.chara_field->wazaItem;
    item._set(0);
    item.stat = 2;
    item.x = 120;
    item.y = 350;
    frames(1);
    EXPECT_EQ(banner()->stat, 0);  // closed: the item is the player's to take
    urno::AwayBanner::notify(*main, 600000, 5000);
    frames(2);
    EXPECT_EQ(banner()->stat, 2);  // the next one waits while the item lies there
    item._del();
    frames(1);
    EXPECT_EQ(banner()->stat, 1);
}

}  // namespace
