/*
 * Counts firings and sends the events, while Application keeps the due time and calls fire().
 */
#include "runtime/app/Timer.h"

#include "runtime/app/Application.h"

namespace rt {

Timer::Timer(double delayMs, int repeat) : delay(delayMs), repeatCount(repeat) {}

Timer::~Timer() { Application::instance().unschedule(this); }

void Timer::start() {
    if (running_) return;
    // A used-up timer stays stopped until reset() clears the count.
    if (repeatCount > 0 && count_ >= repeatCount) return;
    running_ = true;
    Application& app = Application::instance();
    app.schedule(this, app.clock().launchMs() + (delay > 0 ? delay : 1));
}

void Timer::stop() {
    running_ = false;
    Application::instance().unschedule(this);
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
    // A TIMER handler may have called stop(), so running_ is checked again; then no TIMER_COMPLETE
    // follows.
    if (repeatCount > 0 && count_ >= repeatCount && running_) {
        stop();
        Event c(Event::TIMER_COMPLETE);
        dispatchEvent(c);
    }
}

} // namespace rt
