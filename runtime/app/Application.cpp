#include "runtime/app/Application.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "runtime/app/Host.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Timer.h"
#include "runtime/display/MovieClip.h"

namespace rt {

Application::Application() : stage_(std::make_shared<Stage>()), clock_(std::make_shared<RealClock>()) {}

Application& Runtime::application() {
    if (!application_) application_.reset(new Application());
    return *application_;
}

void Runtime::renewApplication() {
    if (application_) {
        application_->stage_->removeChildren();
        application_->timers_.clear();
    }
    application_.reset(new Application());
}

ListenerHandle Application::addEnterFrame(std::function<void()> fn) {
    return frameListeners_.addEventListener(Event::ENTER_FRAME, [fn = std::move(fn)](Event&) { fn(); });
}

int Application::getTimer() const {
    double ms = clock_->launchMs();
    return ms >= 2147483647.0 ? 2147483647 : static_cast<int>(ms);
}

void Application::notify(const char* type) {
    Event e(type);
    notifications_.dispatchEvent(e);
}

void Application::exit(int code) {
    if (exitHandler_)
        exitHandler_(code);
    else
        std::exit(code);
}

void Application::runPosted() {
    // Work posted while this runs waits for the next round.
    auto work = std::move(posted_);
    posted_.clear();
    for (auto& fn : work) fn();
}

void Application::schedule(Timer* t, double dueMs) {
    unschedule(t);
    timers_.push_back({t, dueMs, timerSeq_++});
}

void Application::unschedule(Timer* t) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const Pending& p) { return p.timer == t; }),
                  timers_.end());
}

double Application::nextTimerDue() const {
    double best = std::numeric_limits<double>::infinity();
    for (auto& p : timers_) best = std::min(best, p.due);
    return best;
}

void Application::fireTimersUntil(double ms, const std::function<void(double)>& setNow) {
    for (;;) {
        auto it = std::min_element(timers_.begin(), timers_.end(), [](const Pending& a, const Pending& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        // A timer due at infinity never comes (nor does one at NaN).
        if (it == timers_.end() || !(it->due <= ms) || std::isinf(it->due)) return;
        Pending p = *it;
        double delay = p.timer->delay > 0 ? p.timer->delay : 1;
        // The next tick is counted from when this one was due, so timers do
        // not drift with frame boundaries. A timer a whole period behind
        // (the device slept, the loop stalled) ticks once and starts again
        // from now, as a phone's runtime does after a pause, instead of
        // firing once for every period it missed.
        double next = p.due + delay;
        if (next <= ms) {
            next = ms + delay;
            if (!(next > ms)) next = std::nextafter(ms, std::numeric_limits<double>::infinity());
        }
        it->due = next;
        it->seq = timerSeq_++;
        if (setNow) setNow(p.due);
        p.timer->fire();
    }
}

namespace {
void collectClips(DisplayObject* o, std::vector<std::weak_ptr<DisplayObject>>& out) {
    if (!o->isContainer()) return;
    if (o->isMovieClip()) out.push_back(o->weak_from_this());
    for (auto& c : static_cast<DisplayObjectContainer*>(o)->children()) collectClips(c.get(), out);
}
}  // namespace

void Application::runFrame() {
    ++frames_;
    // (1) Every clip on the display list at the start of the frame moves on;
    // clips created meanwhile start moving next frame.
    tickList_.clear();
    collectClips(stage_.get(), tickList_);
    entered_.clear();
    for (auto& w : tickList_) {
        auto o = w.lock();
        if (!o || !o->onStage()) continue;
        auto* mc = static_cast<MovieClip*>(o.get());
        if (mc->advance()) entered_.emplace_back(w, mc->currentFrame());
    }
    // (2) Per-frame listeners.
    Event e(Event::ENTER_FRAME);
    frameListeners_.dispatchEvent(e);
    // (3) What the entered frames do, in display order. A clip that a
    // listener already sent elsewhere has run its new frame's script there.
    for (auto& [w, frame] : entered_) {
        auto o = w.lock();
        if (!o) continue;
        auto* mc = static_cast<MovieClip*>(o.get());
        if (mc->currentFrame() == frame) mc->runFrameActions(frame);
    }
}

bool Application::pump(double now) {
    fireTimersUntil(now);
    for (auto& service : services_) service();
    runPosted();
    double rate = frameRate_;
    if (!(rate > 0) || framesHeld_) {
        // No frames meanwhile; the first one comes on resuming.
        nextFrame_ = now;
        beatStarted_ = true;
        return false;
    }
    if (!beatStarted_) {
        nextFrame_ = now;
        beatStarted_ = true;
    }
    if (now + 1 < nextFrame_) return false;
    double period = 1000.0 / rate;
    runFrame();
    if (host_) host_->present(*stage_);
    nextFrame_ += period;
    if (now - nextFrame_ > kCatchUpMs) nextFrame_ = now + period;
    return true;
}

double Application::nextFrameDue() const {
    if (!(frameRate_ > 0) || framesHeld_) return std::numeric_limits<double>::infinity();
    return nextFrame_;
}

}  // namespace rt
