#pragma once
#include "runtime/display/Event.h"

namespace rt {

class Runtime;

// A timer on the clock of its runtime's application. It sends TIMER every `delay` ms after
// start(), `repeatCount` times (0: for ever), then TIMER_COMPLETE and stops.
// Events arrive between frames on the game thread.
class Timer : public EventDispatcher {
public:
    Timer(Runtime& runtime, double delayMs, int repeatCount = 0);
    ~Timer() override;

    void start();
    void stop();
    void reset();  // stops and sets currentCount back to 0

    double delay;
    int repeatCount;
    int currentCount() const { return count_; }
    bool running() const { return running_; }

    // Called by the application when the timer is due.
    void fire();

private:
    Runtime& runtime_;
    int count_ = 0;
    bool running_ = false;
};

}  // namespace rt
