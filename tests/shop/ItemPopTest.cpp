// The two purchase popups on the shop screen: texts and marks for locked,
// buyable and bought items, the live tint of the buy button, the shaking
// red price of a refusal, buying and closing.
#include "ShopFixture.h"

using namespace urno;
using namespace shoptest;

class ItemPopTest : public ShopFixture {
protected:
    // The floors and the count are set after launch(), which creates the game, and before
    // toShop(), so the shop screen starts up with them already in place.
    void SetUp() override {
        ShopFixture::SetUp();
        launch();
        main->floorOpenFlgArray[0] = 1;
        main->floorOpenFlgArray[1] = 1;
        main->souchiNumArray[0] = 1;
        toShop();
    }
    // These accessors look the popup up on each call and hand out a reference into the live shop
    // screen, so they may be used only while that screen is open.
    ItemPop& pop() { return *shop().item_pop; }
    MainItemPop& mainPop() { return *shop().mainItem_pop; }
    rt::TextField& price(ItemPopBase& p) { return *p.child<rt::TextField>("price_text"); }
    rt::DisplayObject& buyBtn(ItemPopBase& p) { return *p.getChildByName("buy_btn"); }
};

// Goes through the three states of an item. A locked one shows its unlock condition and the lock
// but keeps its buy button, an unlocked one shows its effect and the button, and a bought one
// swaps the button for the label.
TEST_F(ItemPopTest, FloorItemTextsAndMarks) {
    auto& s = shop();
    // floor, slot, unlocked, bought, name, info, price, lock, buy button, bought label
    struct Case {
        int floor, slot, unlock, buy;
        std::string name, info, price;
        bool lock, buyBtn, zumi;
    } cases[] = {
        {0, 0, 1, 0, "たいまつ", GamePro::getFloorItemText(0, 0) + "（あやしい洞窟の探索力が2倍）", "150 G", false,
         true, false},
        {1, 1, 0, 0, "満月草", "草原のツボ20個でアンロック", "100,000 G", true, true, false},
        {0, 2, 1, 1, "こんぼう", GamePro::getFloorItemText(0, 2) + "（あやしい洞窟の探索力が200倍）", "15,000,000 G",
         false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.openItemPop(c.floor, c.slot, c.unlock, c.buy);
        EXPECT_EQ(pop().stat, 1);
        EXPECT_TRUE(pop().visible);
        EXPECT_EQ(textOf(s.item_pop, "name_text"), c.name);
        EXPECT_EQ(textOf(s.item_pop, "info_text"), c.info);
        EXPECT_EQ(textOf(s.item_pop, "price_text"), c.price);
        EXPECT_EQ(pop().getChildByName("lock_mark")->visible, c.lock);
        EXPECT_EQ(pop().getChildByName("buy_btn")->visible, c.buyBtn);
        EXPECT_EQ(pop().getChildByName("zumi_text")->visible, c.zumi);
        auto icon = pop().child<rt::MovieClip>("item_icon");
        // Clip frames count from 1 and the indices from 0. Floor 1, slot 1 therefore shows frame 2
        // of the icon and frame 2 of the picture inside it.
        EXPECT_EQ(icon->currentFrame(), c.floor + 1);
        EXPECT_EQ(icon->child<rt::MovieClip>("_in")->currentFrame(), c.slot + 1);
        EXPECT_EQ(pop().floorName, GamePro::getFloorName(c.floor));
        EXPECT_EQ(pop().floorNameShort, GamePro::getFloorNameShort(c.floor));
    }
    // The largest price, beyond 64-bit integers, is shown whole.
    s.openItemPop(13, 2, 1, 0);
    // 4e19 is above the largest unsigned 64-bit value, about 1.8e19, so formatting through an
    // integer type of that size would spoil the digits.
    EXPECT_EQ(textOf(s.item_pop, "price_text"), "40,000,000,000,000,000,000 G");
}

// The arguments are item, unlocked and bought. Item 3 is opened locked, so its info is the unlock
// condition with a grouped count. Item 0 is opened as bought, so its info is the effect text and
// the label replaces the button.
TEST_F(ItemPopTest, MainItemTextsGroupTheirCounts) {
    auto& s = shop();
    s.openMainItemPop(3, 0, 0);
    EXPECT_EQ(textOf(s.mainItem_pop, "name_text"), "王さまのツボ");
    EXPECT_EQ(textOf(s.mainItem_pop, "info_text"), "ツボタップ2,000回でアンロック");
    EXPECT_EQ(textOf(s.mainItem_pop, "price_text"), "5,000,000,000 G");
    EXPECT_TRUE(mainPop().getChildByName("lock_mark")->visible);
    EXPECT_EQ(mainPop().child<rt::MovieClip>("item_icon")->currentFrame(), 4);
    s.openMainItemPop(0, 1, 1);
    EXPECT_EQ(textOf(s.mainItem_pop, "info_text"), GamePro::getMainItemText(0) + "（１個破壊につき約60G獲得）");
    EXPECT_TRUE(mainPop().getChildByName("zumi_text")->visible);
    EXPECT_FALSE(mainPop().getChildByName("buy_btn")->visible);
    EXPECT_FALSE(mainPop().getChildByName("lock_mark")->visible);
}

TEST_F(ItemPopTest, BuyButtonTintFollowsTheGold) {
    auto& s = shop();
    s.openItemPop(0, 0, 1, 0);  // 150 G
    // The dark tint must be there as soon as the popup opens, before a frame has run. The checks
    // after the next frame show that the frame update keeps it and leaves alpha alone.
    EXPECT_FLOAT_EQ(buyBtn(pop()).colorTransform.r, 0.6f);
    frames(1);
    EXPECT_FLOAT_EQ(buyBtn(pop()).colorTransform.g, 0.6f);
    EXPECT_FLOAT_EQ(buyBtn(pop()).colorTransform.a, 1.0f);
    // Adds just what is missing, so the gold reaches the price of 150 G itself: having exactly the
    // price is enough to light the button.
    main->addMoney(150 - main->money);
    frames(1);
    EXPECT_FLOAT_EQ(buyBtn(pop()).colorTransform.r, 1.0f);
    EXPECT_FLOAT_EQ(buyBtn(pop()).colorTransform.b, 1.0f);
}

TEST_F(ItemPopTest, RefusalShakesTheRedPriceForTwelveFrames) {
    auto& s = shop();
    s.openItemPop(0, 1, 0, 0);
    // A locked item's buy button does nothing at all.
    clearEvents();
    tap(buyBtn(pop()));
    EXPECT_EQ(played("beepSound"), 0);
    EXPECT_EQ(pop().failFlg, 0);

    s.openItemPop(0, 0, 1, 0);
    auto& p = price(pop());
    // The home position of the price text, from which the shaking is measured and to which the
    // text must return.
    const double hx = pop().PRICE_TEXT_STDX, hy = pop().PRICE_TEXT_STDY;
    ASSERT_EQ(p.x, hx);
    clearEvents();
    tap(buyBtn(pop()));
    EXPECT_EQ(played("beepSound"), 1);
    EXPECT_EQ(pop().failFlg, 1);
    EXPECT_EQ(p.textColor(), 0xFF0000u);
    // A refusal must leave the item unbought.
    EXPECT_EQ(main->floorItemBuyFlgArray[0][0], 0);

    auto offset = [&] { return std::pair<double, double>{p.x - hx, p.y - hy}; };
    std::pair<double, double> last{0, 0};
    // Each frame puts the text 3 pixels off on both axes, which leaves four possible corners. The
    // same corner may not come twice running, or the text would seem to stand still for a frame.
    for (int i = 1; i <= 12; ++i) {
        frames(1);
        auto o = offset();
        EXPECT_EQ(std::abs(o.first), 3) << i;
        EXPECT_EQ(std::abs(o.second), 3) << i;
        EXPECT_NE(o, last) << "frame " << i << " repeats the offset";
        last = o;
        EXPECT_EQ(p.textColor(), 0xFF0000u);
    }
    // A second refusal in the middle restarts the display, and its first
    // offset differs from the last one shown.
    tap(buyBtn(pop()));
    // The counter goes back to 0, so the second refusal gets its full twelve frames and not the
    // rest of the first.
    EXPECT_EQ(pop().failDispCnt, 0);
    frames(1);
    EXPECT_NE(offset(), last);
    // Starts at 2 because one frame has already run since the second refusal. After the twelfth
    // the refusal is still on display.
    for (int i = 2; i <= 12; ++i) frames(1);
    EXPECT_EQ(pop().failFlg, 1);
    frames(1);  // the 13th frame ends it
    EXPECT_EQ(pop().failFlg, 0);
    EXPECT_EQ(p.x, hx);
    EXPECT_EQ(p.y, hy);
    EXPECT_EQ(p.textColor(), 0xFFFFFFu);
}

TEST_F(ItemPopTest, BuyingAMainItemClosesAndMarksTheIcon) {
    auto& s = shop();
    // The icon is tapped here instead of calling openMainItemPop(), so the screen itself works out
    // from the 100 taps that item 0 is unlocked.
    main->tapCount = 100;
    main->addMoney(6000);
    tap(s.mainItemIcon(0));
    ASSERT_EQ(mainPop().stat, 1);
    EXPECT_EQ(mainPop().unlockFlg, 1);
    clearEvents();
    tap(buyBtn(mainPop()));
    EXPECT_EQ(mainPop().stat, 0);
    // A closed popup is parked at x 5000, far outside the stage, which is also where the library
    // places it at the start.
    EXPECT_EQ(mainPop().x, 5000);
    EXPECT_EQ(played("buySound"), 1);
    EXPECT_EQ(played("beepSound"), 0);
    EXPECT_EQ(main->mainItemBuyFlgArray[0], 1);
    // The purchase must reach the saved data as well as the array in memory.
    EXPECT_EQ(main->data().get("mainItemBuyFlgArray").at(0).toInt32(), 1);
    // The item costs 5000 G, so 6000 leaves 1000. The tolerance of 1 allows for small differences
    // in the gold.
    EXPECT_NEAR(main->money, 1000, 1);
    EXPECT_TRUE(s.mainItemIcon(0)->getChildByName("zumi_mark")->visible);
    // Its successor is now available (its taps not reached: locked).
    EXPECT_FALSE(s.mainItemIcon(1)->getChildByName("fuka_mark")->visible);
    EXPECT_TRUE(s.mainItemIcon(1)->getChildByName("lock_mark")->visible);
    // The bought item's popup shows the label and keeps the effect text.
    tap(s.mainItemIcon(0));
    EXPECT_EQ(mainPop().buyFlg, 1);
    EXPECT_TRUE(mainPop().getChildByName("zumi_text")->visible);
}

TEST_F(ItemPopTest, RefusedMainItemBeepsOnceFromEachSide) {
    auto& s = shop();
    main->tapCount = 100;
    // Opened as unlocked and not bought, so what stops the purchase is the lack of gold and not
    // the lock.
    s.openMainItemPop(0, 1, 0);
    clearEvents();
    tap(buyBtn(mainPop()));
    // The screen beeps and the popup restarts the same beep: one sound.
    EXPECT_EQ(played("beepSound"), 2);
    EXPECT_EQ(mainPop().failFlg, 1);
    // A refusal leaves the popup open, while a purchase closes it.
    EXPECT_EQ(mainPop().stat, 1);
}

// The second opening comes without a close in between. If it added the listeners again, one tap on
// the close button would log two clicks.
TEST_F(ItemPopTest, ReopeningDoesNotDoubleTheButtons) {
    auto& s = shop();
    s.openItemPop(0, 0, 1, 0);
    s.openItemPop(0, 1, 0, 0);
    clearEvents();
    tap(pop().getChildByName("close_btn"));
    EXPECT_EQ(played("clickSound"), 1);
    EXPECT_EQ(pop().stat, 0);
    EXPECT_EQ(pop().x, 5000);
    EXPECT_FALSE(pop().visible);
    // Closed: its buttons are deaf.
    clearEvents();
    auto close = pop().getChildByName("close_btn");
    // The event goes straight to the button because a tap on the stage could not hit a hidden
    // popup parked at x 5000. Silence then shows that the button no longer listens, not merely
    // that it was missed.
    rt::Event down(rt::Event::MOUSE_DOWN, true);
    close->dispatchEvent(down);
    EXPECT_EQ(played("clickSound"), 0);
}
