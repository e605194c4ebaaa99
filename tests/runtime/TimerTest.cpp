#include <gtest/gtest.h>

#include <vector>

#include "runtime/app/Application.h"
#include "runtime/app/Timer.h"

using namespace rt;

namespace {
struct VirtualApp {
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    VirtualApp() {
        Application::reset();
        Application::instance().setClock(clock);
    }
    // Fires what is due up to `ms`, moving the clock to each timer's moment.
    void until(double ms) {
        Application::instance().fireTimersUntil(ms, [&](double due) { clock->setNow(due); });
        clock->setNow(ms);
    }
};
} // namespace

TEST(Timer, RepeatingTimerFiresOnItsOwnScheduleAndCompletes) {
    VirtualApp app;
    Timer t(100, 3);
    std::vector<double> at;
    int completes = 0;
    t.addEventListener(Event::TIMER, [&](Event&) { at.push_back(app.clock->now()); });
    t.addEventListener(Event::TIMER_COMPLETE, [&](Event&) { ++completes; });
    t.start();
    // columns: run the clock to → ticks seen so far
    struct Row { double until; size_t ticks; } rows[] = {{99, 0}, {100, 1}, {250, 2}, {1000, 3}, {5000, 3}};
    for (auto r : rows) {
        app.until(r.until);
        EXPECT_EQ(at.size(), r.ticks) << "at " << r.until;
    }
    EXPECT_EQ(at, (std::vector<double>{100, 200, 300})) << "no drift with the frame boundaries";
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.running());
    EXPECT_EQ(t.currentCount(), 3);
}

TEST(Timer, TimersFireInTimeOrderAndStopFromAHandler) {
    VirtualApp app;
    Timer slow(300, 0), fast(100, 0);
    std::vector<char> order;
    slow.addEventListener(Event::TIMER, [&](Event&) { order.push_back('s'); });
    fast.addEventListener(Event::TIMER, [&](Event&) {
        order.push_back('f');
        if (fast.currentCount() == 4) fast.stop();
    });
    slow.start();
    fast.start();
    app.until(700);
    EXPECT_EQ(std::string(order.begin(), order.end()), "ffsffs") << "a tie goes to the timer scheduled first";
    fast.reset();
    EXPECT_EQ(fast.currentCount(), 0);
}

TEST(Timer, DestroyedTimerNeverFires) {
    VirtualApp app;
    int fired = 0;
    {
        Timer t(10, 0);
        t.addEventListener(Event::TIMER, [&](Event&) { ++fired; });
        t.start();
    }
    app.until(1000);
    EXPECT_EQ(fired, 0);
}
