/*
 * Keeps a node's ordered child list together with the parent links that mirror it. Children enter
 * through addChildAt and leave through removeChildAt, which also send the stage notifications; the
 * last two methods pass those on down the subtree. Bounds, hit tests and rendering recurse over
 * the same list, with hits going front to back and drawing back to front.
 */
#include "runtime/display/DisplayObjectContainer.h"

#include <algorithm>
#include <stdexcept>

namespace rt {

DisplayObjectContainer::~DisplayObjectContainer() {
    for (auto& c : children_)
        if (c->parent_ == this) c->parent_ = nullptr;
}

DisplayObjectPtr DisplayObjectContainer::addChild(DisplayObjectPtr child) {
    // A child already here gives up its own slot before it is reinserted, so the last index is one
    // lower: with 3 children it is 2, not 3.
    int index = numChildren() - (child && child->parent() == this ? 1 : 0);
    return addChildAt(std::move(child), index);
}

DisplayObjectPtr DisplayObjectContainer::addChildAt(DisplayObjectPtr child, int index) {
    if (!child || child.get() == this) return child;
    // Linking an ancestor under its own descendant would close a loop, and parent walks and
    // recursive rendering would not end.
    if (child->isContainer() && static_cast<DisplayObjectContainer*>(child.get())->contains(this))
        throw std::invalid_argument("addChild: a container cannot hold its own ancestor");
    if (child->parent_ == this) {
        setChildIndex(child, index);
        return child;
    }
    // The old parent's removal can run handlers that change this list's length, so the index is
    // clamped only afterwards.
    if (child->parent_) child->parent_->removeChild(child.get());
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, child);
    child->parent_ = this;
    // Comes after the list and parent_ are set, so handlers see the child in its new place.
    if (onStage()) child->notifyStage(true);
    return child;
}

DisplayObjectPtr DisplayObjectContainer::removeChild(const DisplayObjectPtr& child) {
    return removeChild(child.get());
}

DisplayObjectPtr DisplayObjectContainer::removeChild(DisplayObject* child) {
    int i = getChildIndex(child);
    if (i < 0) return nullptr;
    return removeChildAt(i);
}

DisplayObjectPtr DisplayObjectContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) return nullptr;
    DisplayObjectPtr c = children_[static_cast<size_t>(index)];
    bool wasOnStage = onStage();
    // Sent while the child is still attached; c holds a reference that keeps it alive through the
    // erase below.
    if (wasOnStage) c->notifyStage(false);
    // A handler of the removal may have moved it already.
    auto it = std::find(children_.begin(), children_.end(), c);
    if (it != children_.end()) children_.erase(it);
    // A handler that moved the child elsewhere has already given it a new parent, which must not
    // be cleared.
    if (c->parent_ == this) c->parent_ = nullptr;
    return c;
}

void DisplayObjectContainer::removeChildren() {
    while (!children_.empty()) removeChildAt(numChildren() - 1);
}

void DisplayObjectContainer::setChildIndex(const DisplayObjectPtr& child, int index) {
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    DisplayObjectPtr keep = *it;
    children_.erase(it);
    // The erase has already shrunk the list: of 3 children, index 5 becomes 2, the last slot. No
    // stage notification is sent, as the child stays in this container.
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, keep);
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return static_cast<int>(i);
    return -1;
}

bool DisplayObjectContainer::contains(const DisplayObject* obj) const {
    for (const DisplayObject* o = obj; o; o = o->parent())
        if (o == this) return true;
    return false;
}

DisplayObjectPtr DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

DisplayObjectPtr DisplayObjectContainer::getChildByName(const std::string& n) const {
    for (auto& c : children_)
        if (c->name == n) return c;
    return nullptr;
}

Rect DisplayObjectContainer::localBounds() const {
    Rect r;
    for (auto& c : children_) {
        if (!c->visible) continue;
        Rect cb = c->localBounds();
        if (cb.empty()) continue;
        // Maps the child's box into this container's space: a box from 0 to 5 at x 10 with scaleX
        // 2 spans 10 to 20.
        r = r.united(c->localTransform().apply(cb));
    }
    return r;
}

bool DisplayObjectContainer::hitLocal(double lx, double ly) const {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        const auto& c = *it;
        if (!c->visible) continue;
        // Each child tests the point in its own coordinates, so the point is taken back through
        // the child's transform first.
        Point p = c->localTransform().invert({lx, ly});
        if (c->hitLocal(p.x, p.y)) return true;
    }
    return false;
}

void DisplayObjectContainer::render(RenderContext& ctx, const Transform2& toDevice, float a, const ColorTransform& ct) {
    for (size_t i = 0; i < children_.size(); ++i) {
        DisplayObject* c = children_[i].get();
        if (!c->visible || c->alpha <= 0) continue;
        // Color factors and alpha multiply down the tree: 0.5 on the parent and 0.5 on the child
        // draw at 0.25.
        ColorTransform cct{ct.r * c->colorTransform.r, ct.g * c->colorTransform.g, ct.b * c->colorTransform.b,
                           ct.a * c->colorTransform.a};
        c->render(ctx, c->localTransform().then(toDevice), a * static_cast<float>(c->alpha), cct);
    }
}

void DisplayObjectContainer::onAddedToStage() {
    // Handlers may add or remove children during the walk, so it runs on a copy, and the parent
    // check skips those that have left.
    auto snapshot = children_;
    for (auto& c : snapshot)
        if (c->parent() == this) c->notifyStage(true);
}

void DisplayObjectContainer::onRemovedFromStage() {
    auto snapshot = children_;
    for (auto& c : snapshot)
        if (c->parent() == this) c->notifyStage(false);
}

}  // namespace rt
