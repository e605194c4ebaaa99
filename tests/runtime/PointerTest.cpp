/*
 * Checks how a point on the stage finds the object under it and which events follow from presses
 * and moves. The pointer tests share one small scene and call the stage's pointer methods
 * directly, in the order a real pointer would cause them. The stage remembers what lies under the
 * pointer between calls, so a roll-out depends on the call before it, and several tests change the
 * tree in between. The rest covers scaling the stage to a screen and converting coordinates
 * through nested scales.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"

using namespace rt;

namespace {

// A stage with a button (a sprite holding a background and a label) over a
// panel, and a hidden cover over everything.
struct Scene {
    Runtime runtime;
    // Refers into the runtime above and so must stay declared after it.
    Stage& stage = runtime.application().stage();
    std::shared_ptr<Sprite> panel = std::make_shared<Sprite>();
    std::shared_ptr<Shape> panelBg = std::make_shared<Shape>(400, 400, 0xFF102030);
    std::shared_ptr<Sprite> button = std::make_shared<Sprite>();
    std::shared_ptr<Bitmap> buttonBg = std::make_shared<Bitmap>(BitmapData::solid(100, 50, 0xFFFF0000));
    std::shared_ptr<TextField> label = std::make_shared<TextField>();
    std::shared_ptr<Shape> cover = std::make_shared<Shape>(640, 960, 0x80000000);
    Scene() {
        panel->name = "panel";
        button->name = "button";
        label->name = "label";
        buttonBg->name = "bg";
        cover->name = "cover";
        stage.addChild(panel);
        panel->addChild(panelBg);
        panel->addChild(button);
        button->x = 100;
        button->y = 100;
        // The background has no position of its own, so it covers x 100 to 200 and y 100 to 150 on
        // the stage. The label is added after it and lies in front.
        button->addChild(buttonBg);
        button->addChild(label);
        // From the button's x of 100 the label reaches 250, while the background ends at 200. Its
        // height of 20 leaves the background free from y 120 downwards.
        label->mutableStyle().width = 150;  // sticks out to the right of the button
        label->mutableStyle().height = 20;
        stage.addChild(cover);
        cover->visible = false;
    }
};

std::string nameOf(const std::shared_ptr<DisplayObject>& o) {
    return o ? o->name : "null";
}

}  // namespace

TEST(HitTest, FrontMostEnabledObjectIsTheTarget) {
    // columns: set-up, point, expected target
    struct Row {
        const char* what;
        std::function<void(Scene&)> setup;
        double x, y;
        const char* target;
    };
    std::vector<Row> rows = {
        {"label in front", [](Scene&) {}, 110, 105, "label"},
        {"deaf label lets the background through", [](Scene& s) { s.label->mouseEnabled = false; }, 110, 105, "bg"},
        {"deaf label beyond the button reaches the panel", [](Scene& s) { s.label->mouseEnabled = false; }, 240, 105,
         ""},
        {"button without mouseChildren is the target", [](Scene& s) { s.button->mouseChildren = false; }, 110, 105,
         "button"},
        {"disabled button without mouseChildren is skipped",
         [](Scene& s) {
             // With mouseChildren off a hit on a child counts for the button. As the button is
             // disabled too, neither can be the target, and the search goes on to the panel's
             // background behind them.
             s.button->mouseChildren = false;
             s.button->mouseEnabled = false;
         },
         110, 140, ""},
        {"visible cover takes everything", [](Scene& s) { s.cover->visible = true; }, 110, 105, "cover"},
        {"invisible button is not hit", [](Scene& s) { s.button->visible = false; }, 110, 105, ""},
        {"nothing there: the stage", [](Scene&) {}, 600, 900, "stage"},
        {"scaled button hit in its scaled area", [](Scene& s) { s.button->scaleX = 2; }, 290, 140, "bg"},
        {"mirrored button hit to the left of its origin",
         [](Scene& s) {
             // The scale of -1 puts the background at stage x 0 to 100. The point 50 becomes (50 -
             // 100) / -1 = 50 in the button, inside its width of 100.
             s.button->scaleX = -1;
             s.label->visible = false;
         },
         50, 140, "bg"},
    };
    for (auto& r : rows) {
        // A new scene for each row, since the set-ups change it.
        Scene s;
        r.setup(s);
        std::string want = r.target;
        // An empty target in the table stands for the panel's background. It is compared by
        // whatever name that object has, so the row does not depend on how unnamed objects are
        // called.
        if (want.empty()) want = nameOf(s.panelBg);  // the panel background has no name
        // In the scaled row, x 290 becomes (290 - 100) / 2 = 95, still within the background's
        // 100. At y 140 the point is 40 down in the button, below the label, so the target is
        // "bg".
        EXPECT_EQ(nameOf(s.stage.hitTarget(r.x, r.y)), want) << r.what;
    }
}

TEST(Pointer, PressBubblesWithStageAndLocalCoordinates) {
    Scene s;
    double localX = -1, localY = -1, stageX = -1;
    std::string phases;
    s.button->addEventListener(Event::MOUSE_DOWN, [&](Event& e) {
        localX = e.localX;
        localY = e.localY;
        stageX = e.stageX;
        phases += std::to_string(static_cast<int>(e.eventPhase));
    });
    // The point is 25 down in the button, below the label, so the press lands on the background
    // and reaches the button while bubbling, in phase 3. The local point is 130 - 100 = 30 and 125
    // - 100 = 25.
    s.stage.pointerDown(130, 125);
    EXPECT_EQ(phases, "3");
    EXPECT_DOUBLE_EQ(stageX, 130);
    EXPECT_DOUBLE_EQ(localX, 30);
    EXPECT_DOUBLE_EQ(localY, 25);
}

TEST(Pointer, RollOutWhenThePointerLeavesAnObject) {
    Scene s;
    // Makes the background the object under the pointer; otherwise the label in front would take
    // the points used here.
    s.label->mouseEnabled = false;
    int buttonOuts = 0, bgOuts = 0, panelOuts = 0;
    s.button->addEventListener(Event::ROLL_OUT, [&](Event&) { ++buttonOuts; });
    s.buttonBg->addEventListener(Event::ROLL_OUT, [&](Event&) { ++bgOuts; });
    s.panel->addEventListener(Event::ROLL_OUT, [&](Event&) { ++panelOuts; });
    s.stage.pointerDown(110, 110);
    s.stage.pointerMove(120, 120);  // still inside
    EXPECT_EQ(buttonOuts, 0);
    s.stage.pointerMove(300, 300);  // onto the panel background
    EXPECT_EQ(buttonOuts, 1);
    EXPECT_EQ(bgOuts, 1);
    // The panel still holds the object under the pointer, its background, so the pointer has not
    // left the panel.
    EXPECT_EQ(panelOuts, 0);
    s.stage.pointerMove(110, 110);
    s.stage.pointerOut();  // leaving the window leaves everything
    // One more for the button than before, and the first for the panel: leaving the window leaves
    // every object above the last target as well.
    EXPECT_EQ(buttonOuts, 2);
    EXPECT_EQ(panelOuts, 1);
}

TEST(Pointer, ObjectRemovedFromStageGetsNoRollOut) {
    Scene s;
    int outs = 0;
    s.button->addEventListener(Event::ROLL_OUT, [&](Event&) { ++outs; });
    s.stage.pointerDown(110, 110);
    // The button goes while the pointer is still on it, so the next move finds a remembered object
    // that is no longer on the stage.
    s.panel->removeChild(s.button);
    s.stage.pointerMove(300, 300);
    EXPECT_EQ(outs, 0);
}

TEST(Pointer, HandlerThatRebuildsTheTreeIsSafe) {
    Scene s;
    int presses = 0;
    s.button->addEventListener(Event::MOUSE_DOWN, [&](Event&) {
        ++presses;
        s.stage.removeChildren();  // the whole scene goes, mid-dispatch
        s.stage.addChild(std::make_shared<Sprite>());
    });
    s.stage.pointerDown(110, 110);
    // The pressed object is off the stage by now. The release has to cope with that and must not
    // bring a second press.
    s.stage.pointerUp(110, 110);
    EXPECT_EQ(presses, 1);
}

TEST(StageScale, ShowAllCentresTheDesignStage) {
    // columns: screen w, h → scale, offset x, offset y
    struct Row {
        int w, h;
        double scale, ox, oy;
    } rows[] = {
        {640, 960, 1, 0, 0},
        {640, 1136, 1, 0, 88},
        {750, 1334, 750.0 / 640, 0, (1334 - 960 * (750.0 / 640)) / 2},
        {1536, 2048, 2048.0 / 960, (1536 - 640 * (2048.0 / 960)) / 2, 0},
        {320, 480, 0.5, 0, 0},
    };
    Runtime runtime;
    Stage& st = runtime.application().stage();
    for (auto r : rows) {
        st.setScreen(r.w, r.h);
        // The smaller of the two ratios wins, so the whole design of 640 by 960 stays visible. On
        // 750 by 1334 the width gives 1.171875 and the height about 1.39; the design becomes 1125
        // high, and the 209 left over are split into 104.5 above and below.
        EXPECT_DOUBLE_EQ(st.scale(), r.scale) << r.w << "x" << r.h;
        EXPECT_DOUBLE_EQ(st.offsetX(), r.ox) << r.w << "x" << r.h;
        EXPECT_DOUBLE_EQ(st.offsetY(), r.oy) << r.w << "x" << r.h;
        // The lower left corner of the design as it lies on the screen must lead back to (0, 960),
        // which checks scale and offset together.
        Point p = st.screenToStage(r.ox, r.oy + 960 * r.scale);
        EXPECT_NEAR(p.x, 0, 1e-9);
        EXPECT_NEAR(p.y, 960, 1e-9);
    }
}

TEST(Geometry, LocalToGlobalAndBoundsThroughNestedScales) {
    Scene s;
    s.panel->x = 10;
    s.panel->scaleX = 2;
    s.panel->scaleY = 0.5;
    Point g = s.buttonBg->localToGlobal({10, 10});
    // The button's offset lies inside the panel and is scaled with it: (100 + 10) × 2 + 10 = 230.
    // Downwards the panel has no offset: (100 + 10) × 0.5 = 55.
    EXPECT_DOUBLE_EQ(g.x, 10 + (100 + 10) * 2);
    EXPECT_DOUBLE_EQ(g.y, (100 + 10) * 0.5);
    Point back = s.buttonBg->globalToLocal(g);
    EXPECT_DOUBLE_EQ(back.x, 10);
    EXPECT_DOUBLE_EQ(back.y, 10);
    // If it counted, the label's width of 150 would make the bounds 300 wide instead of 200.
    s.label->visible = false;  // invisible children do not count
    Rect b = s.button->getBounds(nullptr);
    // Bounds asked for with nullptr are in global coordinates: x is 100 × 2 + 10 = 210, and the
    // 100 by 50 background becomes 200 by 25.
    EXPECT_DOUBLE_EQ(b.x, 210);
    EXPECT_DOUBLE_EQ(b.width, 200);
    EXPECT_DOUBLE_EQ(b.height, 25);
}

TEST(DisplayList, ChildKeptBeyondItsContainerHasNoParent) {
    Runtime runtime;
    std::shared_ptr<Shape> kept = std::make_shared<Shape>(10, 10, 0xFFFFFFFF);
    {
        auto box = std::make_shared<Sprite>();
        box->addChild(kept);
        runtime.application().stage().addChild(box);
        // Makes the stage remember the shape, and the box above it, as being under the pointer
        // before the box is taken away.
        runtime.application().stage().pointerDown(5, 5);  // the box's child is under the pointer
        runtime.application().stage().removeChild(box);
    }  // the box goes; the shape lives on
    // The parent link must be cleared when the container is destroyed; a stale one would point at
    // freed memory.
    EXPECT_EQ(kept->parent(), nullptr);
    EXPECT_FALSE(kept->onStage());
    runtime.application().stage().pointerMove(300, 300);  // must not reach the freed box
}
