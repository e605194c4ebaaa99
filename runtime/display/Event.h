#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class DisplayObject;
class EventDispatcher;

struct Event {
    // Pointer events (stage and local coordinates are filled in).
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_MOVE = "mouseMove";
    static constexpr const char* MOUSE_UP = "mouseUp";
    static constexpr const char* ROLL_OUT = "rollOut";
    // The wheel, at the pointer; `delta` in notches, positive scrolling up.
    static constexpr const char* MOUSE_WHEEL = "mouseWheel";
    // Display list.
    static constexpr const char* ENTER_FRAME = "enterFrame";
    static constexpr const char* ADDED_TO_STAGE = "addedToStage";
    static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
    // Application notifications.
    static constexpr const char* ACTIVATE = "activate";
    static constexpr const char* DEACTIVATE = "deactivate";
    static constexpr const char* EXITING = "exiting";
    // Timers and loaders.
    static constexpr const char* TIMER = "timer";
    static constexpr const char* TIMER_COMPLETE = "timerComplete";
    static constexpr const char* COMPLETE = "complete";

    enum class Phase { Capturing = 1, AtTarget = 2, Bubbling = 3 };

    explicit Event(std::string t, bool bubbles = false) : type(std::move(t)), bubbles(bubbles) {}

    std::string type;
    bool bubbles = false;
    Phase eventPhase = Phase::AtTarget;
    EventDispatcher* target = nullptr;
    EventDispatcher* currentTarget = nullptr;

    double stageX = 0, stageY = 0;  // pointer events
    double localX = 0, localY = 0;  // in the current listener's object
    double delta = 0;               // wheel events

    void stopPropagation() { stopped = true; }
    void stopImmediatePropagation() { stopped = stoppedNow = true; }
    bool stopped = false;
    bool stoppedNow = false;
};

using EventHandler = std::function<void(Event&)>;

// Returned by addEventListener; removing through it is the only way to take a
// listener off, since handlers (lambdas) cannot be compared. Dropping the
// handle does NOT remove the listener.
class ListenerHandle {
public:
    ListenerHandle() = default;
    void remove();
    bool active() const;

private:
    friend class EventDispatcher;
    struct Record;
    explicit ListenerHandle(std::weak_ptr<Record> r) : rec_(std::move(r)) {}
    std::weak_ptr<Record> rec_;
};

class EventDispatcher {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher();

    ListenerHandle addEventListener(const std::string& type, EventHandler handler, bool useCapture = false,
                                    int priority = 0);
    bool hasEventListener(const std::string& type) const;
    void removeAllListeners();

    // Dispatches on this object alone (no propagation). Display objects
    // propagate through the display list: see DisplayObject::dispatchEvent.
    virtual bool dispatchEvent(Event& e);

    // Runs this object's listeners of one phase for `e`, on a snapshot.
    void invokeListeners(Event& e, bool capturePhase);

private:
    friend class ListenerHandle;
    std::vector<std::shared_ptr<ListenerHandle::Record>> listeners_;
    long long nextOrder_ = 0;
    void erase(ListenerHandle::Record* r);
};

struct ListenerHandle::Record {
    EventDispatcher* owner = nullptr;
    std::string type;
    EventHandler handler;
    bool capture = false;
    int priority = 0;
    long long order = 0;
};

}  // namespace rt
