/*
 * Counts its own firings and leaves the timing to the application: start() schedules the timer
 * there, and each fire() sends TIMER until the repeat count is reached.
 */
#include "runtime/app/Timer.h"

#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"

namespace rt {

Timer::Timer(Runtime& runtime, double delayMs, int repeat) : delay(delayMs), repeatCount(repeat), runtime_(runtime) {}

Timer::~Timer() {
    runtime_.application().unschedule(this);
}

void Timer::start() {
    if (running_) return;
    if (repeatCount > 0 && count_ >= repeatCount) return;
    running_ = true;
    Application& app = runtime_.application();
    app.schedule(this, app.clock().launchMs() + (delay > 0 ? delay : 1));
}

void Timer::stop() {
    running_ = false;
    runtime_.application().unschedule(this);
}

void Timer::reset() {
    stop();
    count_ = 0;
}

void Timer::fire() {
    if (!running_) return;
    ++count_;
    Event e(Event::TIMER);
    dispatchEvent(e);
    // A TIMER handler may have called stop() or reset(), so running_ is tested again before
    // completing.
    if (repeatCount > 0 && count_ >= repeatCount && running_) {
        stop();
        Event c(Event::TIMER_COMPLETE);
        dispatchEvent(c);
    }
}

}  // namespace rt
