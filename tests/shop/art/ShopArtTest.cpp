// The shop and data screens on the game's real library: every part the
// screens look up by name is drawn, with the frames and sizes they rely on.
#include "../ShopFixture.h"

#include <filesystem>

using namespace urno;
using namespace shoptest;

namespace {

// Puts the fixture's screens on the built art library, so a part the art lacks, or one under
// another name, fails here by name.
class ShopArtTest : public ShopFixture {
protected:
    // ASSERT_TRUE returns from this function alone: without library.bin the failure is recorded
    // and load is not reached.
    void addArt() override {
        std::string dir = std::string(URNO_BINARY_DIR) + "/assets";
        ASSERT_TRUE(std::filesystem::exists(dir + "/library.bin")) << "build the art first (urno_assets)";
        runtime.library().load(dir);
    }
    // The loops below call this for many icons, so where goes into each message to tell which one
    // failed. new_mark needs two frames at least, because frame 1 is its hidden state and it plays
    // from frame 2 on.
    static void expectMarks(const std::shared_ptr<rt::MovieClip>& icon, const std::string& where) {
        ASSERT_TRUE(icon) << where;
        for (const char* n : {"_in", "fuka_mark", "lock_mark", "zumi_mark", "new_mark"})
            EXPECT_TRUE(icon->getChildByName(n)) << where << "." << n;
        auto nm = icon->child<rt::MovieClip>("new_mark");
        ASSERT_TRUE(nm) << where;
        EXPECT_GE(nm->totalFrames(), 2) << where;
    }
};

TEST_F(ShopArtTest, ShopLayoutHasEveryPart) {
    launch(640, 1136);
    // These flags are set before toShop, which builds the screen from them: check flag 1 on an
    // open floor is news not yet shown, and boss mode raises the rows from 11 to 14, so every
    // floor's art is covered.
    main->floorOpenFlgArray[0] = 1;
    main->floorItemCheckFlgArray[0][0] = 1;
    main->bossModeFlg = 1;
    toShop();
    auto& s = shop();
    ASSERT_TRUE(s.chara_field);
    ASSERT_TRUE(s.item_pop);
    ASSERT_TRUE(s.mainItem_pop);
    for (auto p : {s.culc_mc, s.loading, s.kakushi_left, s.kakushi_right}) EXPECT_TRUE(p);
    EXPECT_TRUE(find(s.info_bar, "_in.money_text"));
    EXPECT_TRUE(find(s.info_bar, "_in.mps_text"));
    EXPECT_TRUE(find(s.info_bar, "_in.jisha_icon"));
    EXPECT_TRUE(find(s.info_bar, "_in.p_btn"));
    for (const char* b : {"game_btn", "shop_btn", "data_btn"}) {
        EXPECT_TRUE(find(s.menu_bar, std::string(b) + ".select_mark")) << b;
        EXPECT_TRUE(find(s.menu_bar, std::string(b) + ".info_mark")) << b;
    }
    for (const char* n : {"review_btn", "line_btn", "shop_logo"}) EXPECT_TRUE(s.chara_field->getChildByName(n)) << n;
    // Main item icons show their item's frame.
    for (int i = 0; i < 4; ++i) {
        expectMarks(s.mainItemIcon(i), "item_icon" + std::to_string(i));
        // Items count from 0 and frames from 1, so item 3 stands on frame 4.
        EXPECT_EQ(s.mainItemIcon(i)->currentFrame(), i + 1);
    }
    // 14 floors, each with its own picture, number and three icons.
    ASSERT_EQ(s.floorArray.size(), 14u);
    for (int f = 0; f < 14; ++f) {
        auto& row = *s.floorArray[static_cast<size_t>(f)];
        EXPECT_EQ(row.totalFrames(), 14);
        EXPECT_EQ(row.currentFrame(), f + 1);
        EXPECT_TRUE(row.getChildByName("fuka_mark"));
        EXPECT_EQ(textOf(s.floorArray[static_cast<size_t>(f)], "num_text"), std::to_string(f + 1));
        for (int j = 0; j < 3; ++j) {
            auto icon = s.floorItemIcon(f, j);
            expectMarks(icon, "floor " + std::to_string(f) + " icon " + std::to_string(j));
            // Two frames choose the picture: the icon's own frame follows the floor, the frame of
            // _in the slot.
            EXPECT_EQ(icon->currentFrame(), f + 1);
            auto in = icon->child<rt::MovieClip>("_in");
            ASSERT_TRUE(in);
            EXPECT_EQ(in->totalFrames(), 3);
            EXPECT_EQ(in->currentFrame(), j + 1);
            // The whole card fits in the row.
            rt::Rect b = icon->getBounds(&row);
            // Bounds are in the row's coordinates. Rows stand 226 apart, so a card reaching lower
            // would run into the next row; at the top it may overhang by 20.
            EXPECT_GE(b.y, -20);
            EXPECT_LE(b.y + b.height, 226);
        }
    }
    // The marks start hidden; the NEW mark plays where there is news.
    EXPECT_TRUE(s.floorItemIcon(0, 0)->getChildByName("new_mark")->visible);
    // Slot 1 of the same open floor was given no news, so the mark follows the slot and not the
    // floor.
    EXPECT_FALSE(s.floorItemIcon(0, 1)->getChildByName("new_mark")->visible);
    EXPECT_FALSE(s.floorItemIcon(0, 0)->getChildByName("zumi_mark")->visible);
    // Taps reach the icons through their marks.
    rt::Point p = centre(*s.floorItemIcon(0, 0)->getChildByName("_in"));
    // The hit may land on a part inside the icon, hence contains and not equality.
    EXPECT_TRUE(s.floorItemIcon(0, 0)->contains(stage().hitTarget(p.x, p.y).get()));
}

TEST_F(ShopArtTest, PopupsHaveEveryPart) {
    launch();
    main->floorOpenFlgArray[0] = 1;
    toShop();
    auto& s = shop();
    // The casts give both popups one pointer type, which the braced list needs; the screen keeps
    // ownership.
    for (ItemPopBase* pop :
         {static_cast<ItemPopBase*>(s.item_pop.get()), static_cast<ItemPopBase*>(s.mainItem_pop.get())})
        for (const char* n :
             {"item_icon", "name_text", "info_text", "price_text", "zumi_text", "lock_mark", "buy_btn", "close_btn"})
            EXPECT_TRUE(pop->getChildByName(n)) << pop->className() << "." << n;
    // Called directly because floor 5 is closed here and a tap on its icon would open nothing.
    // Floor 5, slot 2 must give icon frame 6 and _in frame 3.
    s.openItemPop(5, 2, 1, 0);
    auto icon = s.item_pop->child<rt::MovieClip>("item_icon");
    EXPECT_EQ(icon->currentFrame(), 6);
    EXPECT_EQ(icon->child<rt::MovieClip>("_in")->currentFrame(), 3);
    s.closeItemPop();
    s.openMainItemPop(2, 1, 0);
    EXPECT_EQ(s.mainItem_pop->child<rt::MovieClip>("item_icon")->currentFrame(), 3);
    // The close and buy buttons can be pressed.
    rt::Point c = centre(*s.mainItem_pop->getChildByName("close_btn"));
    EXPECT_TRUE(s.mainItem_pop->getChildByName("close_btn")->isContainer());
    tap(s.mainItem_pop->getChildByName("close_btn"));
    EXPECT_EQ(s.mainItem_pop->stat, 0) << c.x << "," << c.y;

    // line_pop is null until this first tap, so it is asserted before its parts are looked up.
    tap(s.chara_field->getChildByName("line_btn"));
    ASSERT_TRUE(s.line_pop);
    EXPECT_EQ(s.line_pop->totalFrames(), 9);
    EXPECT_TRUE(find(s.line_pop, "dialogMC.addBtn"));
    EXPECT_TRUE(find(s.line_pop, "dialogMC.backBtn"));
    // It opens on frame 2 and needs 7 frames to reach 9; the other 5 show that it stays there
    // instead of looping.
    frames(12);
    EXPECT_EQ(s.line_pop->currentFrame(), 9);
}

TEST_F(ShopArtTest, DataLayoutHasEveryPart) {
    launch();
    toData();
    auto& d = data();
    for (auto p : {d.data_logo, d.dummy_ad, d.culc_mc, d.loading, d.kakushi_left, d.kakushi_right}) EXPECT_TRUE(p);
    EXPECT_TRUE(d.chLv_text);
    EXPECT_TRUE(d.shougou_text);
    // The cast also fails a part that has the right name but is no text field.
    for (const char* n : {"totalMakeMoney_text", "moneyMax_text", "tapCount_text", "tapMakeMoney_text",
                          "feverTimeNum_text", "feverTotalMoney_text", "feverMoneyMax_text"})
        EXPECT_TRUE(std::dynamic_pointer_cast<rt::TextField>(find(d.data_board, n))) << n;
    // The rectangle banner takes dummy_ad's place: 300 x 250.
    rt::Rect r = d.dummy_ad->getBounds(&d);
    EXPECT_EQ(r.width, 300);
    EXPECT_EQ(r.height, 250);
    // The banner must stay in the band between the info bar and the menu bar, 80 to 760; at 250
    // high its top can be at 510 at the lowest.
    EXPECT_GE(r.y, 80);
    EXPECT_LE(r.y + r.height, 760);
}

}  // namespace
