#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Timer.h"

using namespace rt;

namespace {
struct VirtualApp {
    Runtime runtime;
    std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
    VirtualApp() { runtime.application().setClock(clock); }
    // Fires what is due up to `ms`, moving the clock to each timer's moment.
    void until(double ms) {
        runtime.application().fireTimersUntil(ms, [&](double due) { clock->setNow(due); });
        clock->setNow(ms);
    }
};
}  // namespace

TEST(Timer, RepeatingTimerFiresOnItsOwnScheduleAndCompletes) {
    VirtualApp app;
    Timer t(app.runtime, 100, 3);
    std::vector<double> at;
    int completes = 0;
    t.addEventListener(Event::TIMER, [&](Event&) { at.push_back(app.clock->now()); });
    t.addEventListener(Event::TIMER_COMPLETE, [&](Event&) { ++completes; });
    t.start();
    // columns: run the clock to → ticks seen so far
    struct Row {
        double until;
        size_t ticks;
    } rows[] = {{99, 0}, {100, 1}, {250, 2}, {1000, 3}, {5000, 3}};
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
    Timer slow(app.runtime, 300, 0), fast(app.runtime, 100, 0);
    std::vector<char> order;
    slow.addEventListener(Event::TIMER, [&](Event&) { order.push_back('s'); });
    fast.addEventListener(Event::TIMER, [&](Event&) {
        order.push_back('f');
        if (fast.currentCount() == 4) fast.stop();
    });
    slow.start();
    fast.start();
    for (double t = 50; t <= 700; t += 50) app.until(t);  // frame by frame: nothing falls behind
    EXPECT_EQ(std::string(order.begin(), order.end()), "ffsffs") << "a tie goes to the timer scheduled first";
    fast.reset();
    EXPECT_EQ(fast.currentCount(), 0);
}

TEST(Timer, DestroyedTimerNeverFires) {
    VirtualApp app;
    int fired = 0;
    {
        Timer t(app.runtime, 10, 0);
        t.addEventListener(Event::TIMER, [&](Event&) { ++fired; });
        t.start();
    }
    app.until(1000);
    EXPECT_EQ(fired, 0);
}

// After a sleep, each repeating timer ticks once (not once per missed period)
// and goes on a full period after the moment it woke; a clock at the edge of
// the doubles neither hangs nor fires twice.
TEST(Timer, ATimerThatFellBehindFiresOnceAndRestartsFromNow) {
    VirtualApp app;
    Timer retry(app.runtime, 15000, 0), timeout(app.runtime, 10000, 1);
    std::vector<double> at;
    int timeouts = 0;
    retry.addEventListener(Event::TIMER, [&](Event&) { at.push_back(app.clock->now()); });
    timeout.addEventListener(Event::TIMER, [&](Event&) { ++timeouts; });
    retry.start();
    timeout.start();
    app.until(20000);
    EXPECT_EQ(at, (std::vector<double>{15000}));
    app.until(20000 + 3600000);  // an hour asleep: 240 periods missed
    EXPECT_EQ(at.size(), 2u);
    EXPECT_EQ(timeouts, 1);
    app.until(3620000 + 14999);
    EXPECT_EQ(at.size(), 2u) << "the next tick is a whole period after waking";
    app.until(3620000 + 15000);
    EXPECT_EQ(at.size(), 3u);
    // columns: clock run to -> ticks seen so far
    struct Row {
        double until;
        size_t ticks;
    } rows[] = {{1e308, 4},
                {1e308, 4},
                {std::numeric_limits<double>::infinity(), 5},
                {std::numeric_limits<double>::infinity(), 5},
                {std::numeric_limits<double>::quiet_NaN(), 5}};
    for (auto r : rows) {
        app.runtime.application().fireTimersUntil(r.until, [&](double due) { app.clock->setNow(due); });
        EXPECT_EQ(at.size(), r.ticks) << "until " << r.until;
    }
}
