/*
 * Places an object on the stage and sends events through its ancestors, both by walking the parent
 * pointers. Conversions between two objects pass through global space, the product of the
 * transforms up to the topmost parent.
 */
#include "runtime/display/DisplayObject.h"

#include <vector>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Stage.h"

namespace rt {

DisplayObject::DisplayObject() = default;
DisplayObject::~DisplayObject() = default;

Stage* DisplayObject::stage() const {
    const DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    // The topmost object need not be a stage: for a detached tree the cast fails and the result is
    // null.
    return const_cast<Stage*>(dynamic_cast<const Stage*>(o));
}

Transform2 DisplayObject::concatenatedTransform() const {
    Transform2 t = localTransform();
    // The object's own transform comes first, then each parent's going outwards; another order
    // would scale the wrong offsets.
    for (const DisplayObject* p = parent_; p; p = p->parent_) t = t.then(p->localTransform());
    return t;
}

Point DisplayObject::localToGlobal(Point p) const {
    return concatenatedTransform().apply(p);
}
Point DisplayObject::globalToLocal(Point p) const {
    return concatenatedTransform().invert(p);
}

const DisplayObject* DisplayObject::parentSpace() const {
    return parent_;
}

Rect DisplayObject::getBounds(const DisplayObject* space) const {
    Rect local = localBounds();
    // An object with empty bounds still has a position, so its origin is returned in the requested
    // space with zero size.
    if (local.empty()) {
        Point p = localToGlobal({0, 0});
        local = {};
        if (space) p = space->globalToLocal(p);
        return {p.x, p.y, 0, 0};
    }
    Rect global = concatenatedTransform().apply(local);
    if (!space) return global;
    Transform2 s = space->concatenatedTransform();
    Point a = s.invert({global.x, global.y});
    Point b = s.invert({global.x + global.width, global.y + global.height});
    // A mirrored space swaps the two corners, hence the minimum and the absolute difference.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

bool DisplayObject::dispatchEvent(Event& e) {
    // The propagation path is fixed before any listener runs; everyone on it
    // is kept alive for the whole dispatch, even if a handler removes it.
    std::vector<std::shared_ptr<DisplayObject>> path;  // parent first ... stage last
    for (DisplayObjectContainer* p = parent_; p; p = p->parent()) path.push_back(p->self());
    // Gives null instead of throwing when no shared_ptr owns this object.
    auto keep = weak_from_this().lock();
    e.target = this;
    auto setLocal = [&](DisplayObject* o) {
        Point l = o->globalToLocal({e.stageX, e.stageY});
        e.localX = l.x;
        e.localY = l.y;
    };
    e.eventPhase = Event::Phase::Capturing;
    // The path starts at the parent, so capturing walks it backwards, from the topmost ancestor
    // down. A stop is noticed before the next object and also skips the target and bubbling
    // phases.
    for (auto it = path.rbegin(); it != path.rend() && !e.stopped; ++it) {
        setLocal(it->get());
        (*it)->invokeListeners(e, true);
    }
    if (!e.stopped) {
        e.eventPhase = Event::Phase::AtTarget;
        setLocal(this);
        invokeListeners(e, false);
    }
    if (e.bubbles) {
        e.eventPhase = Event::Phase::Bubbling;
        for (auto it = path.begin(); it != path.end() && !e.stopped; ++it) {
            setLocal(it->get());
            (*it)->invokeListeners(e, false);
        }
    }
    return true;
}

void DisplayObject::notifyStage(bool added) {
    if (added) {
        onAddedToStage();
        Event e(Event::ADDED_TO_STAGE);
        // The qualified call bypasses the propagation above, so ancestors' listeners are not run;
        // the object's own hook has already finished by then.
        EventDispatcher::dispatchEvent(e);
    } else {
        onRemovedFromStage();
        Event e(Event::REMOVED_FROM_STAGE);
        EventDispatcher::dispatchEvent(e);
    }
}

}  // namespace rt
