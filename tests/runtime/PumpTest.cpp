#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "runtime/app/Application.h"
#include "runtime/app/Host.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Timer.h"

using namespace rt;

namespace {
struct CountingHost : Host {
    int shown = 0;
    void install(Runtime&) override {}
    void present(Stage&) override { ++shown; }
    void openUrl(const std::string&) override {}
};

struct PumpedApp {
    Runtime runtime;
    CountingHost host;
    int frames = 0;
    ListenerHandle listener;
    PumpedApp() {
        app().setClock(std::make_shared<VirtualClock>());  // timers count from 0
        app().setHost(&host);
        listener = app().addEnterFrame([this] { ++frames; });
    }
    ~PumpedApp() { app().setHost(nullptr); }
    Application& app() { return runtime.application(); }
    // Pumps at every `step` ms from `from` to `to` (inclusive); frames run.
    int pumpOver(double from, double to, double step) {
        int before = frames;
        for (double t = from; t <= to + 1e-9; t += step) app().pump(t);
        return frames - before;
    }
};
}  // namespace

TEST(Pump, FramesOnTheGamesBeatEachShownOnce) {
    PumpedApp a;
    // A display refreshing at 60 Hz under a game at 24 frames a second.
    EXPECT_EQ(a.pumpOver(0, 990, 1000.0 / 60), 24);
    EXPECT_EQ(a.host.shown, 24);
    a.app().setFrameRate(12);
    EXPECT_EQ(a.pumpOver(1000, 1990, 1000.0 / 60), 12);
}

// After a stall (a slow frame, a busy page) the loop runs the frames it
// missed back to back only while it is at most a quarter second behind;
// further behind it picks the beat up from now.
TEST(Pump, CatchesUpAfterShortStallsAndRestartsTheBeatAfterLongOnes) {
    // columns: the stall ends at (ms) → frames run at once, before the next beat
    struct Row {
        double resumeAt;
        int burst;
    } rows[] = {{100, 2}, {330, 7}, {340, 1}, {1000, 1}, {60000, 1}};
    for (const Row& r : rows) {
        PumpedApp a;
        a.app().pump(0);
        ASSERT_EQ(a.frames, 1);
        EXPECT_EQ(a.pumpOver(r.resumeAt, r.resumeAt + 0.5, 0.01), r.burst) << "stall until " << r.resumeAt;
        // Then one frame a beat again.
        EXPECT_EQ(a.pumpOver(r.resumeAt + 1, r.resumeAt + 1000, 1), 24) << "stall until " << r.resumeAt;
    }
}

TEST(Pump, ServicesRunEachRoundInTheOrderAdded) {
    PumpedApp a;
    std::vector<std::string> order;
    a.app().addService([&] { order.push_back("net"); });
    a.app().addService([&] { order.push_back("sound"); });
    a.app().post([&] { order.push_back("posted"); });
    a.app().pump(0);
    EXPECT_EQ(order, (std::vector<std::string>{"net", "sound", "posted"}));
}

// A game that set its frame rate to 0, and a hidden page, run no frames,
// but their timers go on; on resuming a frame comes at once, then the beat.
TEST(Pump, SuspendedOrHeldRunsTimersButNoFrames) {
    for (bool held : {false, true}) {
        PumpedApp a;
        Timer t(a.runtime, 100, 0);
        int ticks = 0;
        t.addEventListener(Event::TIMER, [&](Event&) { ++ticks; });
        t.start();
        if (held)
            a.app().holdFrames(true);
        else
            a.app().setFrameRate(0);
        EXPECT_EQ(a.pumpOver(0, 1000, 10), 0);
        EXPECT_EQ(ticks, 10);
        EXPECT_EQ(a.app().nextFrameDue(), std::numeric_limits<double>::infinity());
        if (held)
            a.app().holdFrames(false);
        else
            a.app().setFrameRate(24);
        EXPECT_EQ(a.pumpOver(5000, 5000, 1), 1);
        EXPECT_EQ(a.pumpOver(5001, 5040, 1), 0);
        EXPECT_EQ(a.pumpOver(5041, 5041, 1), 1);
    }
}
