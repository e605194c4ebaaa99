/*
 * Stores listeners as shared records in calling order and runs those that match an event's type
 * and phase. A handle holds its record only weakly, and the record's owner pointer tells whether
 * it is still registered. Removal, clearing and the dispatcher's destruction all null that
 * pointer.
 */
#include "runtime/display/Event.h"

#include <algorithm>
#include <vector>

namespace rt {

void ListenerHandle::remove() {
    if (auto r = rec_.lock()) {
        if (r->owner) r->owner->erase(r.get());
    }
    rec_.reset();
}

bool ListenerHandle::active() const {
    auto r = rec_.lock();
    return r && r->owner;
}

EventDispatcher::~EventDispatcher() {
    // A record can outlive the dispatcher while something still shares it; with a null owner, a
    // late remove() does nothing.
    for (auto& r : listeners_) r->owner = nullptr;
}

ListenerHandle EventDispatcher::addEventListener(const std::string& type, EventHandler handler, bool useCapture,
                                                 int priority) {
    auto rec = std::make_shared<ListenerHandle::Record>();
    rec->owner = this;
    rec->type = type;
    rec->handler = std::move(handler);
    rec->capture = useCapture;
    rec->priority = priority;
    rec->order = nextOrder_++;
    // Keep the list sorted: higher priority first, then registration order.
    auto pos = std::upper_bound(listeners_.begin(), listeners_.end(), rec, [](const auto& a, const auto& b) {
        // With priorities 5, 0, 0 listed, a new 3 lands after the 5 and a new 0 goes last.
        if (a->priority != b->priority) return a->priority > b->priority;
        return a->order < b->order;
    });
    listeners_.insert(pos, rec);
    return ListenerHandle(rec);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    return std::any_of(listeners_.begin(), listeners_.end(), [&](const auto& r) { return r->type == type; });
}

void EventDispatcher::removeAllListeners() {
    for (auto& r : listeners_) r->owner = nullptr;
    listeners_.clear();
}

void EventDispatcher::erase(ListenerHandle::Record* r) {
    r->owner = nullptr;
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [&](const auto& p) { return p.get() == r; });
    // The reference locked in remove() keeps the record alive past this erase.
    if (it != listeners_.end()) listeners_.erase(it);
}

void EventDispatcher::invokeListeners(Event& e, bool capturePhase) {
    // A snapshot: listeners added or removed while this runs only see later
    // events. The records are shared so a removed handler stays alive here.
    std::vector<std::shared_ptr<ListenerHandle::Record>> snapshot;
    for (auto& r : listeners_)
        if (r->type == e.type && r->capture == capturePhase) snapshot.push_back(r);
    e.currentTarget = this;
    for (auto& r : snapshot) {
        r->handler(e);
        // Only stoppedNow ends the loop; after a plain stopPropagation() this object's remaining
        // listeners still run.
        if (e.stoppedNow) break;
    }
}

bool EventDispatcher::dispatchEvent(Event& e) {
    e.target = this;
    e.eventPhase = Event::Phase::AtTarget;
    // Listeners registered for capture are not run by this dispatch.
    invokeListeners(e, false);
    return true;
}

}  // namespace rt
