/*
 * Fits the design stage to the screen, flattens the display list into quads and turns pointer
 * input into events. setScreen fixes the scale and offsets that renderTo applies on top of the
 * stage's own transform. A press, move or release finds its target first, then updates the hover
 * chain, and only then dispatches, so ROLL_OUT listeners run before those of the event itself.
 */
#include "runtime/display/Stage.h"

#include <algorithm>

namespace rt {

Stage::Stage() {
    name = "stage";
}

void Stage::setScreen(int w, int h) {
    // At least one pixel each way keeps scale_ above zero, since screenToStage divides by it.
    screenW_ = std::max(1, w);
    screenH_ = std::max(1, h);
    // The smaller ratio wins so the whole stage fits: 1080 x 1920 gives min(1.6875, 2) = 1.6875,
    // then offX_ = 0 and offY_ = (1920 - 1620) / 2 = 150.
    scale_ = std::min(screenW_ / kWidth, screenH_ / kHeight);
    offX_ = (screenW_ - kWidth * scale_) / 2;
    offY_ = (screenH_ - kHeight * scale_) / 2;
}

void Stage::renderTo(RenderList& out) {
    out.clear();
    RenderContext ctx;
    ctx.out = &out;
    ctx.pixelScale = scale_;
    ctx.clipW = screenW_;
    ctx.clipH = screenH_;
    Transform2 toDevice = localTransform().then(Transform2{scale_, scale_, offX_, offY_});
    DisplayObjectContainer::render(ctx, toDevice, static_cast<float>(alpha), colorTransform);
}

namespace {

std::shared_ptr<DisplayObject> findTarget(DisplayObjectContainer& c, double lx, double ly) {
    const auto& kids = c.children();
    // Later children are drawn in front, so the search runs from the back of the list.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        const auto& child = *it;
        if (!child->visible) continue;
        Point p = child->localTransform().invert({lx, ly});
        if (child->isContainer()) {
            auto& cc = static_cast<DisplayObjectContainer&>(*child);
            // With mouseChildren off the container answers for its whole content, or is passed
            // over. With it on, only a descendant can be returned, and a miss goes on to the
            // sibling behind.
            if (!cc.mouseChildren) {
                if (cc.mouseEnabled && cc.hitLocal(p.x, p.y)) return child;
                continue;
            }
            if (auto t = findTarget(cc, p.x, p.y)) return t;
        } else if (child->mouseEnabled && child->hitLocal(p.x, p.y)) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<DisplayObject> Stage::hitTarget(double sx, double sy) {
    Point p = localTransform().invert({sx, sy});
    if (auto t = findTarget(*this, p.x, p.y)) return t;
    // A miss falls back to the stage, because callers use the target without a null check.
    return self();
}

// Compares the old hover chain with the new one. Moving from a button to its panel turns {button,
// panel, stage} into {panel, stage}, so only the button gets ROLL_OUT.
void Stage::updateHover(const std::shared_ptr<DisplayObject>& target, double sx, double sy) {
    std::vector<std::shared_ptr<DisplayObject>> chain;
    for (DisplayObject* o = target.get(); o; o = o->parent()) chain.push_back(o->self());
    std::vector<std::shared_ptr<DisplayObject>> left;
    for (auto& w : hover_) {
        auto o = w.lock();
        if (!o || !o->onStage()) continue;  // gone from the stage: its state went with it
        if (std::find(chain.begin(), chain.end(), o) == chain.end()) left.push_back(o);
    }
    // The new chain is stored before any listener runs, so a listener that sends pointer input
    // meets current state.
    hover_.clear();
    for (auto& o : chain) hover_.push_back(o);
    for (auto& o : left) {
        Event e(Event::ROLL_OUT, false);
        e.stageX = sx;
        e.stageY = sy;
        e.target = o.get();
        e.eventPhase = Event::Phase::AtTarget;
        Point l = o->globalToLocal({sx, sy});
        e.localX = l.x;
        e.localY = l.y;
        o->invokeListeners(e, false);
    }
}

void Stage::pointerEvent(const char* type, double sx, double sy) {
    lastX_ = sx;
    lastY_ = sy;
    auto target = hitTarget(sx, sy);
    updateHover(target, sx, sy);
    Event e(type, true);
    e.stageX = sx;
    e.stageY = sy;
    target->dispatchEvent(e);
}

void Stage::pointerDown(double sx, double sy) {
    pointerEvent(Event::MOUSE_DOWN, sx, sy);
}
void Stage::pointerMove(double sx, double sy) {
    pointerEvent(Event::MOUSE_MOVE, sx, sy);
}
void Stage::pointerUp(double sx, double sy) {
    pointerEvent(Event::MOUSE_UP, sx, sy);
}

// Leaves the hover chain and the last pointer position as they were.
void Stage::pointerWheel(double sx, double sy, double delta) {
    auto target = hitTarget(sx, sy);
    Event e(Event::MOUSE_WHEEL, true);
    e.stageX = sx;
    e.stageY = sy;
    e.delta = delta;
    target->dispatchEvent(e);
}

void Stage::pointerOut() {
    // Works on a copy with hover_ already empty, as listeners may cause it to be filled again.
    auto old = hover_;
    hover_.clear();
    for (auto& w : old) {
        auto o = w.lock();
        if (!o || !o->onStage() || o.get() == this) continue;
        // The pointer left where it was last seen.
        Event e(Event::ROLL_OUT, false);
        e.target = o.get();
        e.eventPhase = Event::Phase::AtTarget;
        e.stageX = lastX_;
        e.stageY = lastY_;
        Point l = o->globalToLocal({lastX_, lastY_});
        e.localX = l.x;
        e.localY = l.y;
        o->invokeListeners(e, false);
    }
}

}  // namespace rt
