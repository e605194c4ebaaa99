/*
 * Checks the order in which listeners run when an event is sent through a display tree, and what
 * happens when listeners change things on the way. An event goes from the stage down to the
 * target's parent, then to the target, and back up if it bubbles. The tests add listeners that
 * write a mark to a string or list, dispatch, and compare the marks. Questions of order among
 * listeners on one object use a bare dispatcher without a tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Shape.h"

using namespace rt;

namespace {

// The stage holds outer, outer holds inner and inner holds leaf, so an event at the leaf has three
// objects to pass on its way. The tree and these members share ownership of the objects.
struct Tree {
    Runtime runtime;
    std::shared_ptr<Sprite> outer = std::make_shared<Sprite>();
    std::shared_ptr<Sprite> inner = std::make_shared<Sprite>();
    std::shared_ptr<Shape> leaf = std::make_shared<Shape>(10, 10, 0xFFFFFFFF);
    Tree() {
        runtime.application().stage().addChild(outer);
        outer->addChild(inner);
        inner->addChild(leaf);
    }
};

}  // namespace

TEST(EventDispatch, PhasesRunCaptureDownTargetThenBubbleUp) {
    Tree t;
    std::vector<std::string> seen;
    auto rec = [&](const char* who) {
        // The name is captured by value because the outer lambda's parameter is gone when the
        // listener runs; the list is captured by reference so that all listeners write to the same
        // one.
        return [&seen, who](Event& e) {
            // The number after the colon is the phase: 1 on the way down, 2 at the target, 3 on
            // the way up.
            seen.push_back(std::string(who) + ":" + std::to_string(static_cast<int>(e.eventPhase)));
        };
    };
    Stage& stage = t.runtime.application().stage();
    stage.addEventListener("x", rec("stage-cap"), true);
    stage.addEventListener("x", rec("stage-bub"));
    t.outer->addEventListener("x", rec("outer-cap"), true);
    t.outer->addEventListener("x", rec("outer-bub"));
    t.inner->addEventListener("x", rec("inner-bub"));
    t.leaf->addEventListener("x", rec("leaf"));
    t.leaf->addEventListener("x", rec("leaf-cap-ignored"), true);  // capture listeners never run at target
    Event e("x", true);
    t.leaf->dispatchEvent(e);
    std::vector<std::string> want = {"stage-cap:1", "outer-cap:1", "leaf:2",
                                     "inner-bub:3", "outer-bub:3", "stage-bub:3"};
    EXPECT_EQ(seen, want);

    seen.clear();
    Event nb("x", false);  // no bubbling: capture and target only
    t.leaf->dispatchEvent(nb);
    want = {"stage-cap:1", "outer-cap:1", "leaf:2"};
    EXPECT_EQ(seen, want);
}

TEST(EventDispatch, HigherPriorityFirstThenRegistrationOrder) {
    EventDispatcher d;
    std::string order;
    // columns: name, priority
    struct Row {
        char name;
        int priority;
    } rows[] = {{'a', 0}, {'b', 5}, {'c', 0}, {'d', -1}, {'e', 5}, {'f', 100}};
    for (auto r : rows)
        d.addEventListener(
            "x", [&order, r](Event&) { order += r.name; }, false, r.priority);
    Event e("x");
    d.dispatchEvent(e);
    // The highest priority runs first: f with 100, then b and e with 5, a and c with 0, and d with
    // -1. Equal priorities keep the order in which they were added.
    EXPECT_EQ(order, "fbeacd");
}

TEST(EventDispatch, ChangesDuringDispatchOnlyAffectLaterEvents) {
    EventDispatcher d;
    std::string order;
    // Declared before the first listener, which captures it by reference, and filled in only when
    // b is added below. It has to be set before the event is sent.
    ListenerHandle hb;
    ListenerHandle ha = d.addEventListener("x", [&](Event&) {
        order += 'a';
        hb.remove();                                             // b still runs this time
        d.addEventListener("x", [&](Event&) { order += 'n'; });  // n waits for the next event
    });
    hb = d.addEventListener("x", [&](Event&) { order += 'b'; });
    Event e1("x");
    d.dispatchEvent(e1);
    EXPECT_EQ(order, "ab");
    // Without this the first listener would run again on the second event and add another "n"
    // listener. With a and b gone, just the one added during the first event is left.
    ha.remove();
    order.clear();
    Event e2("x");
    d.dispatchEvent(e2);
    EXPECT_EQ(order, "n");
    EXPECT_FALSE(ha.active());
    ha.remove();  // removing twice is harmless
}

TEST(EventDispatch, TargetRemovedByItsOwnHandlerStaysAliveForTheDispatch) {
    Tree t;
    std::weak_ptr<Shape> weak = t.leaf;
    bool bubbled = false;
    // A plain pointer, so that the handler does not keep the leaf alive itself; a captured
    // shared_ptr would stop the weak pointer from expiring.
    Shape* raw = t.leaf.get();
    t.leaf->addEventListener("x", [&](Event&) { t.inner->removeChild(raw); });
    t.inner->addEventListener("x", [&](Event&) { bubbled = true; });
    // Drops the tree's own reference. From here on inner is the leaf's one lasting owner, and the
    // handler takes it out of there.
    t.leaf.reset();
    Event e("x", true);
    // The pointer returned by lock() holds the leaf until this statement ends and lets go before
    // expired() is checked.
    weak.lock()->dispatchEvent(e);
    EXPECT_TRUE(bubbled);  // the path was fixed before the handlers ran
    EXPECT_TRUE(weak.expired());
}

TEST(EventDispatch, StopPropagationEndsAfterTheCurrentObject) {
    Tree t;
    std::string order;
    t.leaf->addEventListener("x", [&](Event& e) {
        order += '1';
        e.stopPropagation();
    });
    t.leaf->addEventListener("x", [&](Event&) { order += '2'; });
    t.inner->addEventListener("x", [&](Event&) { order += '3'; });
    Event e("x", true);
    t.leaf->dispatchEvent(e);
    // The second listener on the leaf still runs, since stopping takes effect between objects; the
    // one on inner is not reached.
    EXPECT_EQ(order, "12");
}

TEST(EventDispatch, NotificationsHonourPriorities) {
    Runtime runtime;
    auto& n = runtime.application().notifications();
    std::string order;
    n.addEventListener(Event::DEACTIVATE, [&](Event&) { order += "main "; });
    n.addEventListener(
        Event::DEACTIVATE, [&](Event&) { order += "store-first "; }, false, 1000);
    n.addEventListener(
        Event::DEACTIVATE, [&](Event&) { order += "store-last"; }, false, -1000);
    // The listeners were added in the order main, first, last, so the result below comes from the
    // priorities 0, 1000 and -1000 and not from that order.
    runtime.application().notify(Event::DEACTIVATE);
    EXPECT_EQ(order, "store-first main store-last");
}
