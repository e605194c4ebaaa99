// The desktop's keys on the game screen: Space taps the pot where a finger
// would, Esc presses the close button of the popup in front.
#include "app/DesktopKeys.h"

#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/Shape.h"
#include "tests/game/GameFixture.h"

namespace gamescreen {
namespace {

class DesktopKeysTest : public GameFixture {};

TEST_F(DesktopKeysTest, SpaceTapsThePotAndEscClosesThePopupInFront) {
    start();
    playThroughOpening();
    finishTutorial();
    auto& s = scene();
    rt::Stage& stage = runtime.application().stage();
    const int taps = main->tapCount;
    // The small library draws no pot: give the tap area the real one's place and size.
    auto& pot = *s.chara_field->tap_mc;
    pot.x = 430;
    pot.y = 250;
    pot.addChild(std::make_shared<rt::Shape>(200, 200, 0xFF806040));
    pot.getChildAt(pot.numChildren() - 1)->x = -100;
    pot.getChildAt(pot.numChildren() - 1)->y = -100;
    EXPECT_TRUE(urno::tapThePot(stage, &s));
    EXPECT_EQ(main->tapCount, taps + 1);
    EXPECT_FALSE(urno::closeTopmostPopup(stage)) << "no popup open";
    s.openFloorPop(0);
    ASSERT_EQ(s.floor_pop->stat, 1);
    EXPECT_TRUE(urno::closeTopmostPopup(stage));
    EXPECT_EQ(s.floor_pop->stat, 0) << "closed as its close button does";
    EXPECT_EQ(s.floor_pop->x, 5000);
    EXPECT_FALSE(urno::closeTopmostPopup(stage)) << "a closed popup has no close button to press";
    EXPECT_FALSE(urno::tapThePot(stage, nullptr)) << "not on the game screen";
}

// Space held: its press taps at once, then five taps a second of the
// launch timer, however often the window asks; let go, none.
TEST(HeldSpaceTest, TapsAtTheHeldPaceUntilLetGo) {
    urno::HeldSpace held;
    EXPECT_EQ(held.due(500), 0) << "not pressed";
    held.press(1000);
    // launch ms asked at | taps due then
    const std::pair<double, int> steps[] = {{1000, 1}, {1001, 0}, {1199, 0}, {1200, 1},
                                            {1210, 0}, {2000, 4}, {2000, 0}, {3999, 9}};
    for (auto [at, n] : steps) EXPECT_EQ(held.due(at), n) << "at " << at;
    held.lift();
    EXPECT_EQ(held.due(5000), 0) << "let go: nothing more";
    held.press(6000);
    EXPECT_EQ(held.due(6100), 1) << "a new press starts anew";
}

}  // namespace
}  // namespace gamescreen
