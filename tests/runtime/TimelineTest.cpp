/*
 * Checks how clips play timelines defined in a library: the movement of the playhead, the children
 * each frame places, frame actions, scripts and jumps. Fixture fills a runtime's library with
 * three small clips, and most tests put a clip on the stage and step it with runFrame, one call
 * for one tick. In a tick the clips advance first, then the enter-frame listeners run, then the
 * scripts of the frames reached. Later tests add clips of their own to cover registered classes,
 * separate runtimes, changed keyframes and text layout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/backend/headless/HeadlessBackend.h"
#include "runtime/display/ClassRegistry.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"
#include "runtime/library/Library.h"

using namespace rt;

namespace {

// Makes a 10 by 10 rectangle placement. The id, not the name, ties placements on different frames
// to one instance, so a caller repeats it to keep the same object.
Placement box(int id, const char* name, double x) {
    Placement p;
    p.id = id;
    p.kind = Placement::Kind::Rect;
    p.name = name;
    p.x = x;
    p.w = 10;
    p.h = 10;
    return p;
}

// "Walker": 4 frames; instance 1 ("body") moves on every frame, instance 2
// ("hat") exists on frames 2-3 only; frame 4 stops.
// "Blink": stops and hides on frame 1, shows on 2, hides again on 3 and
// removes itself on 4.
struct Fixture {
    rt::Runtime runtime;
    // These references are bound in declaration order, so runtime has to stay declared above them.
    const Symbols& symbols = runtime.symbols();
    Application& app = runtime.application();

    Fixture() {
        Library& lib = runtime.library();
        ClipDef walker;
        for (int f = 1; f <= 4; ++f) {
            FrameDef fd;
            // The body's x tells the frame: 10, 20, 30 and 40 on frames 1 to 4.
            fd.placements.push_back(box(1, "body", f * 10));
            if (f == 2 || f == 3) fd.placements.push_back(box(2, "hat", 0));
            if (f == 4) fd.actions.push_back({FrameAction::Kind::Stop, 0});
            if (f == 3) fd.label = "three";
            walker.frames.push_back(fd);
        }
        lib.addClip("Walker", walker);
        ClipDef blink;
        blink.frames.resize(4);
        blink.frames[0].actions = {{FrameAction::Kind::Stop, 0}, {FrameAction::Kind::Hide, 0}};
        blink.frames[1].actions = {{FrameAction::Kind::Show, 0}};
        // Frame 3 just moves the clip to x 5000. It has no Hide action, so it does not touch the
        // visibility that frame 2 set.
        blink.frames[2].actions = {{FrameAction::Kind::SetX, 5000}};
        blink.frames[3].actions = {{FrameAction::Kind::Remove, 0}};
        lib.addClip("Blink", blink);
        ClipDef holder;  // holds a Walker child at frame 3 and a free-running one
        FrameDef hf;
        Placement held;
        held.id = 1;
        held.symbol = "Walker";
        held.name = "held";
        // A placement that names a frame pins its child there, stopped. The second placement names
        // none, so its Walker plays from frame 1.
        held.frame = 3;
        Placement free;
        free.id = 2;
        free.symbol = "Walker";
        free.name = "free";
        hf.placements = {held, free};
        // Both frames hold the same placements, so the holder can advance without replacing its
        // children or moving them.
        holder.frames = {hf, hf};
        lib.addClip("Holder", holder);
    }
};

}  // namespace

TEST(Timeline, TicksMoveThePlayheadAndWrap) {
    Fixture fx;
    auto mc = std::make_shared<MovieClip>(fx.symbols, "Walker");
    fx.app.stage().addChild(mc);
    // columns: ticks so far → frame (frame 4 stops the clip)
    int expected[] = {1, 2, 3, 4, 4, 4};
    // The frame is read before the tick, so the first round sees the clip as it was built, on
    // frame 1. The ticks after frame 4 show that the Stop action holds it there.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(mc->currentFrame(), expected[i]) << "after " << i << " ticks";
        fx.app.runFrame();
    }
    mc->play();
    fx.app.runFrame();
    EXPECT_EQ(mc->currentFrame(), 1) << "a playing clip wraps from its last frame to frame 1";
    EXPECT_EQ(mc->totalFrames(), 4);
}

TEST(Timeline, InstancesKeepTheirIdentityAcrossFrames) {
    Fixture fx;
    auto mc = std::make_shared<MovieClip>(fx.symbols, "Walker");
    fx.app.stage().addChild(mc);
    auto body = mc->getChildByName("body");
    ASSERT_TRUE(body);
    EXPECT_EQ(mc->getChildByName("hat"), nullptr);
    auto mine = std::make_shared<Shape>(1, 1, 0xFFFFFFFF);
    mine->name = "mine";
    mc->addChild(mine);  // added by code: stays until code removes it
    fx.app.runFrame();
    EXPECT_EQ(mc->getChildByName("body"), body) << "same object on consecutive frames";
    EXPECT_DOUBLE_EQ(body->x, 20);
    auto hat = mc->getChildByName("hat");
    ASSERT_TRUE(hat);
    // The hat first appears on frame 2, after mine was added, and still goes in below it: timeline
    // children are not simply appended.
    EXPECT_LT(mc->getChildIndex(hat.get()), mc->getChildIndex(mine.get()))
        << "timeline children keep their layer order";
    hat->y = 77;  // code moves it; a frame with an identical placement leaves it there
    fx.app.runFrame();
    // Frame 3 places the hat exactly as frame 2 did, so the object and the y set by code both
    // survive. Frame 4 has no hat, which removes it on the next tick.
    EXPECT_EQ(mc->getChildByName("hat"), hat);
    EXPECT_DOUBLE_EQ(hat->y, 77);
    fx.app.runFrame();
    EXPECT_EQ(mc->getChildByName("hat"), nullptr);
    EXPECT_EQ(mc->getChildByName("mine"), mine);
}

TEST(Timeline, FrameActionsRunByThemselves) {
    Fixture fx;
    auto parent = std::make_shared<Sprite>();
    fx.app.stage().addChild(parent);
    auto mc = std::make_shared<MovieClip>(fx.symbols, "Blink");
    parent->addChild(mc);
    EXPECT_FALSE(mc->visible) << "frame 1 hides at once";
    EXPECT_FALSE(mc->isPlaying());
    fx.app.runFrame();
    EXPECT_EQ(mc->currentFrame(), 1);
    // The jump starts the clip playing again, so the next two ticks reach frames 3 and 4 and their
    // actions run without further calls.
    mc->gotoAndPlay(2);
    EXPECT_TRUE(mc->visible) << "a goto carries out the frame's actions at once";
    fx.app.runFrame();
    EXPECT_DOUBLE_EQ(mc->x, 5000);
    fx.app.runFrame();
    // The test's own pointer keeps the clip alive after it has left its parent, so it can still be
    // asked.
    EXPECT_EQ(mc->parent(), nullptr) << "frame 4 removes the clip";
}

TEST(Timeline, TickOrderIsAdvanceThenListenersThenScripts) {
    Fixture fx;
    auto a = std::make_shared<MovieClip>(fx.symbols, "Walker");
    auto b = std::make_shared<MovieClip>(fx.symbols, "Walker");
    fx.app.stage().addChild(a);
    fx.app.stage().addChild(b);
    std::vector<std::string> log;
    a->addFrameScript(2, [&] { log.push_back("a2 at " + std::to_string(a->currentFrame())); });
    b->addFrameScript(2, [&] { log.push_back("b2"); });
    fx.app.addEnterFrame([&] { log.push_back("tick a=" + std::to_string(a->currentFrame())); });
    fx.app.addEnterFrame([&] { log.push_back("tick2"); });
    fx.app.runFrame();
    // The first listener already sees a on frame 2, and a's script waits until the second listener
    // has run. Scripts follow the order in which the clips were added to the stage.
    std::vector<std::string> want = {"tick a=2", "tick2", "a2 at 2", "b2"};
    EXPECT_EQ(log, want);
}

TEST(Timeline, GotoRunsTheDestinationScriptAtOnceAndScriptsMayGoto) {
    Fixture fx;
    auto mc = std::make_shared<MovieClip>(fx.symbols, "Walker");
    fx.app.stage().addChild(mc);
    std::vector<std::string> log;
    mc->addFrameScript(2, [&] {
        log.push_back("2");
        // The label belongs to frame 3 of Walker, so that frame's script runs as part of this jump
        // and the log reads 2, 3 after a single tick.
        mc->gotoAndStop("three");  // jumps on from inside a script
    });
    mc->addFrameScript(3, [&] { log.push_back("3"); });
    // Adding a script for the frame the clip is already on does not run it, which is why no "1" is
    // logged before the jump further down.
    mc->addFrameScript(1, [&] {
        log.push_back("1");
        mc->gotoAndPlay(1);
    });  // keeps jumping to itself: bounded
    fx.app.runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(mc->currentFrame(), 3);
    EXPECT_FALSE(mc->isPlaying());
    log.clear();
    mc->gotoAndStop(1);
    // The exact limit on repeated jumps is left open: the script must run again at least once and
    // must come to an end within 40 runs.
    EXPECT_GE(log.size(), 2u);
    EXPECT_LE(log.size(), 40u);
    EXPECT_EQ(mc->currentFrame(), 1);
}

TEST(Timeline, ListenerGotoSkipsTheStaleFrameScript) {
    Fixture fx;
    auto mc = std::make_shared<MovieClip>(fx.symbols, "Walker");
    fx.app.stage().addChild(mc);
    int runs2 = 0, runs4 = 0;
    mc->addFrameScript(2, [&] { ++runs2; });
    mc->addFrameScript(4, [&] { ++runs4; });
    // Listeners run between the advance and the scripts. The jump therefore leaves frame 2 before
    // its script is due, and runs frame 4's script at once; the script phase that follows must not
    // run that one a second time.
    fx.app.addEnterFrame([&] {
        if (mc->currentFrame() == 2) mc->gotoAndStop(4);
    });
    fx.app.runFrame();
    EXPECT_EQ(runs2, 0);
    EXPECT_EQ(runs4, 1);
}

TEST(Timeline, HeldChildFramesAndNewClipsWaitATick) {
    Fixture fx;
    auto holder = std::make_shared<MovieClip>(fx.symbols, "Holder");
    fx.app.stage().addChild(holder);
    auto held = holder->child<MovieClip>("held");
    auto free = holder->child<MovieClip>("free");
    ASSERT_TRUE(held && free);
    EXPECT_EQ(held->currentFrame(), 3);
    EXPECT_FALSE(held->isPlaying());
    fx.app.runFrame();
    EXPECT_EQ(free->currentFrame(), 2);
    EXPECT_EQ(held->currentFrame(), 3);
    auto late = std::make_shared<MovieClip>(fx.symbols, "Walker");
    fx.app.addEnterFrame([&] {
        // The parent check adds the clip just once, although the listener is called on each tick.
        // By then this tick's advance is over, so the clip is still on frame 1 afterwards.
        if (!late->parent()) fx.app.stage().addChild(late);
    });
    fx.app.runFrame();
    EXPECT_EQ(late->currentFrame(), 1) << "a clip added during a frame starts moving on the next";
    fx.app.runFrame();
    EXPECT_EQ(late->currentFrame(), 2);
}

namespace {
struct Door : MovieClip {
    explicit Door(const Symbols& symbols) : MovieClip(symbols, "Walker") {
        // The base constructor has already built frame 1, so the body can be found here.
        bodyAtConstruction = getChildByName("body") != nullptr;
    }
    // This initializer runs before the constructor's body, so it does not wipe out the value
    // assigned there.
    bool bodyAtConstruction = false;
    std::string className() const override { return "Door"; }
};
}  // namespace

TEST(Timeline, RegisteredClassesAreCreatedForTheirSymbol) {
    Fixture fx;
    fx.runtime.classes().add<Door>("Walker");
    auto obj = createSymbol(fx.symbols, "Walker");
    auto door = std::dynamic_pointer_cast<Door>(obj);
    ASSERT_TRUE(door);
    EXPECT_TRUE(door->bodyAtConstruction) << "children exist while the class's constructor runs";
    fx.runtime.classes().add("Walker", nullptr);
    EXPECT_THROW(createSymbol(fx.symbols, "NoSuchSymbol"), MissingSymbol);
    // EXPECT_THROW discards the exception it catches, so a second call is needed to read the
    // message, which must name the symbol.
    try {
        createSymbol(fx.symbols, "NoSuchSymbol");
    } catch (const MissingSymbol& e) {
        EXPECT_NE(std::string(e.what()).find("NoSuchSymbol"), std::string::npos);
    }
}

// Two runtimes side by side (a tool beside the game, two tests): a clip
// builds what its timeline places, now and on later frames, from the symbols
// it was made with, and a registered class made by the timeline keeps them.
TEST(Timeline, ClipsBuildTheirChildrenFromTheirOwnSymbols) {
    Fixture fx;
    Fixture other;
    // Door is bound in the second runtime alone. The two clips share one definition, so any
    // difference between their children comes from the symbols they were made with.
    other.runtime.classes().add<Door>("Walker");
    ClipDef late;  // frame 2 places a Walker that frame 1 lacks
    late.frames.resize(2);
    Placement walker;
    walker.id = 1;
    walker.symbol = "Walker";
    walker.name = "walker";
    late.frames[1].placements = {walker};
    late.frames[1].actions = {{FrameAction::Kind::Stop, 0}};
    fx.runtime.library().addClip("Late", late);
    other.runtime.library().addClip("Late", late);

    auto mine = std::make_shared<MovieClip>(fx.symbols, "Late");
    auto theirs = std::make_shared<MovieClip>(other.symbols, "Late");
    mine->gotoAndStop(2);
    theirs->gotoAndStop(2);
    // The Walker is there as a plain clip; the typed lookup gives null because it is not a Door.
    EXPECT_EQ(mine->child<Door>("walker"), nullptr) << "no class is bound to Walker in this runtime";
    auto door = theirs->child<Door>("walker");
    ASSERT_TRUE(door);
    EXPECT_EQ(&door->symbols(), &other.symbols);

    // A clip made without a library knows no symbols, and says so.
    auto bare = std::make_shared<MovieClip>();
    // Frame 1 of this timeline places nothing, so setting it needs no symbols. The jump to frame 2
    // has to create a Walker, and that throws. The definition is declared before the clip and so
    // outlives it.
    bare->setTimeline(&late);
    EXPECT_THROW(bare->gotoAndStop(2), std::logic_error);
    EXPECT_THROW(bare->symbols(), std::logic_error);
}

TEST(Timeline, PlacedClipThatHidesOnFrameOneStaysHidden) {
    Fixture fx;
    ClipDef holder;
    FrameDef hf;
    Placement p;
    p.id = 1;
    p.symbol = "Blink";
    p.name = "blink";
    hf.placements = {p};
    holder.frames = {hf};
    fx.runtime.library().addClip("BlinkHolder", holder);
    auto mc = std::make_shared<MovieClip>(fx.symbols, "BlinkHolder");
    auto blink = std::dynamic_pointer_cast<MovieClip>(mc->getChildByName("blink"));
    ASSERT_TRUE(blink);
    // Neither clip is on a stage and no tick has run, so the child's frame 1 actions were carried
    // out while the holder was being built, and placing the child did not undo them.
    EXPECT_FALSE(blink->visible) << "the child's own frame 1 hides it";
    blink->gotoAndPlay(2);
    EXPECT_TRUE(blink->visible);
}

// A later keyframe that reuses an instance id with another look: the pane and
// the label keep their identity (listeners stay) but draw what the keyframe
// says; a placement of another symbol is a new instance.
TEST(Timeline, KeptInstancesTakeTheLookOfTheNewKeyframe) {
    Fixture fx;
    auto frame = [](uint32_t fill, double w, const char* label, uint32_t ink, const char* symbol, double x) {
        FrameDef fd;
        Placement pane = box(1, "pane", 0);
        pane.w = w;
        pane.argb = fill;
        Placement text;
        text.id = 2;
        text.kind = Placement::Kind::Text;
        text.name = "label";
        text.x = x;
        text.text = label;
        text.style.color = ink;
        Placement pic;
        pic.id = 3;
        pic.symbol = symbol;
        pic.name = "pic";
        // The red multiplier follows the ink colour: 0.5 for the yellow text of pages 2 and 3, and
        // 1 for the white text of page 1.
        pic.color[0] = ink == 0xFFFF00 ? 0.5f : 1.0f;
        fd.placements = {pane, text, pic};
        fd.actions.push_back({FrameAction::Kind::Stop, 0});
        return fd;
    };
    ClipDef pages;
    pages.frames = {frame(0xFF0000FF, 10, "one", 0xFFFFFF, "Walker", 0),
                    frame(0xFFFF0000, 30, "two", 0xFFFF00, "Blink", 0),
                    frame(0xFFFF0000, 30, "two", 0xFFFF00, "Blink", 40)};  // moves only
    fx.runtime.library().addClip("Pages", pages);
    auto mc = std::make_shared<MovieClip>(fx.symbols, "Pages");
    auto pane = mc->child<Shape>("pane");
    auto label = mc->child<TextField>("label");
    auto pic = mc->child<MovieClip>("pic");
    ASSERT_TRUE(pane && label && pic);
    EXPECT_EQ(pic->symbolName(), "Walker");

    mc->gotoAndStop(2);
    EXPECT_EQ(mc->child<Shape>("pane"), pane) << "same id and kind: the same object";
    // The new look replaces the old fill; a second entry would mean the pane was painted over the
    // first.
    ASSERT_EQ(pane->fills().size(), 1u);
    EXPECT_EQ(pane->fills()[0].argb, 0xFFFF0000u);
    EXPECT_DOUBLE_EQ(pane->fills()[0].rect.width, 30);
    EXPECT_EQ(mc->child<TextField>("label"), label);
    EXPECT_EQ(label->text(), "two");
    EXPECT_EQ(label->textColor(), 0xFFFF00u);
    auto pic2 = mc->child<MovieClip>("pic");
    ASSERT_TRUE(pic2);
    // The test still holds the old clip, so the new one cannot get the same address and the
    // comparison means something.
    EXPECT_NE(pic2, pic) << "another symbol: a new instance";
    EXPECT_EQ(pic2->symbolName(), "Blink");
    EXPECT_FLOAT_EQ(pic2->colorTransform.r, 0.5f);
    EXPECT_EQ(mc->numChildren(), 3);

    label->setText("written by code");
    mc->gotoAndStop(3);
    EXPECT_DOUBLE_EQ(label->x, 40);
    // Keyframes 2 and 3 both say "two", so the text counts as unchanged although the field now
    // shows something else; just the new x is applied. Going back to page 1 changes the keyframe's
    // text, and that overwrites what code wrote.
    EXPECT_EQ(label->text(), "written by code") << "a keyframe that keeps the text leaves the code's text";
    mc->gotoAndStop(1);
    EXPECT_EQ(label->text(), "one");
    EXPECT_EQ(pane->fills()[0].argb, 0xFF0000FFu);
    EXPECT_EQ(mc->child<MovieClip>("pic")->symbolName(), "Walker");
}

// The host installs the text layout after the symbols were made (the boot
// loads the library first): the fields a timeline places still measure and
// draw with it, and a field given none measures nothing.
TEST(Timeline, PlacedTextsTakeTheRuntimesRasterizer) {
    Fixture fx;
    ClipDef sign;
    FrameDef fd;
    Placement text;
    text.id = 1;
    text.kind = Placement::Kind::Text;
    text.name = "label";
    text.text = "洞窟";
    text.style.size = 20;
    text.style.width = 200;
    text.style.height = 30;
    fd.placements = {text};
    sign.frames = {fd};
    fx.runtime.library().addClip("Sign", sign);
    HeadlessBackend::install(fx.runtime);
    ASSERT_NE(fx.runtime.text(), nullptr);

    // The clip is a temporary that is gone after this statement; the returned pointer keeps the
    // label alive. The clip is made after the install, through a symbols reference taken before
    // it.
    auto label = std::make_shared<MovieClip>(fx.symbols, "Sign")->child<TextField>("label");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->rasterizer(), fx.symbols.text());
    EXPECT_GT(label->textWidth(), 0);
    // The same text and style without the third constructor argument, so the width above must come
    // from the rasterizer.
    EXPECT_EQ(TextField(text.text, text.style).textWidth(), 0) << "no rasterizer, no width";
}
