// The notifier between the game and the platform's notices: it hands each
// due notice to a scheduler when the platform has one, keeps the time
// itself when not, and takes everything back when the game is in front.
#include "notify/Notifier.h"
#include "runtime/app/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/app/Application.h"
#include "runtime/push/LocalNotices.h"

namespace {

using urno::Notifier;

constexpr double kMinute = 60000;

// Records what the notifier asks; `scheduler`: whether it has one.
struct FakeNotices : rt::LocalNotices {
    FakeNotices(rt::Runtime& runtime, bool s) : runtime(runtime), scheduler(s) {}
    rt::Runtime& runtime;
    bool scheduler;
    std::vector<std::string> calls;
    bool show(const std::string& id, const std::string&, const std::string&) override {
        calls.push_back("show " + id + " at " + std::to_string(static_cast<long long>(now() / kMinute)));
        return true;
    }
    bool showAt(const std::string& id, double at, const std::string&, const std::string&) override {
        if (!scheduler) return false;
        calls.push_back("showAt " + id + " " + std::to_string(static_cast<long long>((at - base) / kMinute)));
        return true;
    }
    void cancel(const std::string& id) override { calls.push_back("cancel " + id); }
    int utcOffsetMinutes(double) const override { return 0; }
    double now() const { return runtime.application().clock().launchMs(); }
    double base = 0;
};

// Switches the test sets, read as the notifier asks.
struct Switches : urno::NotifyPrefsSource {
    urno::NotifyPrefs now;
    explicit Switches(urno::NotifyPrefs p) : now(p) {}
    urno::NotifyPrefs notifyPrefs() override { return now; }
};

struct NotifierTest : ::testing::Test {
    rt::Runtime runtime;
    std::shared_ptr<rt::VirtualClock> clock = std::make_shared<rt::VirtualClock>();
    void SetUp() override { runtime.application().setClock(clock); }
    void until(double ms) {
        runtime.application().fireTimersUntil(ms, [&](double due) { clock->setNow(due); });
        clock->setNow(ms);
    }
    void notify(const char* type) { runtime.application().notify(type); }
    // Offline notices only (no game here: no fever to tell of), no quiet hours.
    static urno::NotifyPrefs prefs() {
        urno::NotifyPrefs p;
        p.offline = true;
        p.quietStart = p.quietEnd = 0;
        return p;
    }
};

TEST_F(NotifierTest, HandsTheNoticeToTheSchedulerAndTakesItBackInFront) {
    FakeNotices n(runtime, true);
    n.base = runtime.application().wallMs();
    Switches on(prefs());
    Notifier notifier(runtime, n, &on);
    EXPECT_EQ(n.calls, (std::vector<std::string>{"cancel fever", "cancel offline"})) << "an earlier run's, at start";
    n.calls.clear();
    until(5 * kMinute);
    notify(rt::Event::DEACTIVATE);
    notify(rt::Event::EXITING);  // closed while away: the same time
    until(60 * kMinute);
    EXPECT_EQ(n.calls, (std::vector<std::string>{"showAt offline 35", "showAt offline 35"}))
        << "the scheduler shows it; the game's timer does not";
    n.calls.clear();
    notify(rt::Event::ACTIVATE);
    EXPECT_EQ(n.calls, (std::vector<std::string>{"cancel fever", "cancel offline"}));
}

TEST_F(NotifierTest, WithoutASchedulerTheGameKeepsTheTimeWhileInTheBackground) {
    FakeNotices n(runtime, false);
    Switches on(prefs());
    Notifier notifier(runtime, n, &on);
    n.calls.clear();
    notify(rt::Event::DEACTIVATE);
    until(29 * kMinute);
    EXPECT_TRUE(n.calls.empty());
    until(31 * kMinute);
    EXPECT_EQ(n.calls, (std::vector<std::string>{"show offline at 30"}));
    n.calls.clear();
    notify(rt::Event::ACTIVATE);
    notify(rt::Event::DEACTIVATE);
    notify(rt::Event::ACTIVATE);  // back before it was due
    until(120 * kMinute);
    EXPECT_EQ(n.calls, (std::vector<std::string>{"cancel fever", "cancel offline", "cancel fever", "cancel offline"}));
}

TEST_F(NotifierTest, TheWallClockMovedWhileAwayIsReadAgainWhenTheTimerComes) {
    FakeNotices n(runtime, false);
    Switches on(prefs());
    Notifier notifier(runtime, n, &on);
    n.calls.clear();
    notify(rt::Event::DEACTIVATE);
    clock->setWall(clock->wallMs() - 10 * kMinute);  // set back ten minutes
    until(31 * kMinute);
    EXPECT_TRUE(n.calls.empty()) << "by the wall clock only 20 minutes have passed";
    until(41 * kMinute);
    EXPECT_EQ(n.calls, (std::vector<std::string>{"show offline at 40"}));
}

TEST_F(NotifierTest, NothingAskedWhenBothAreOff) {
    FakeNotices n(runtime, true);
    Switches off(urno::NotifyPrefs{});
    Notifier notifier(runtime, n, &off);
    notify(rt::Event::DEACTIVATE);
    notify(rt::Event::EXITING);
    until(120 * kMinute);
    notify(rt::Event::ACTIVATE);
    EXPECT_TRUE(n.calls.empty());
}

// The settings popup rewrites the file while the game runs: the switches
// count from the next time the game goes away, and a timer that comes
// reads them again.
TEST_F(NotifierTest, SwitchesChangedWhileRunningCountAtOnce) {
    struct Case {
        const char* name;
        bool atStart, whenAway, whenDue;
        std::vector<std::string> want;
    } cases[] = {
        {"turned on while in front", false, true, true, {"show offline at 35"}},
        {"turned off while the timer waits", true, true, false, {}},
        {"turned off before going away", true, false, false, {}},
    };
    for (const Case& c : cases) {
        clock = std::make_shared<rt::VirtualClock>();
        SetUp();
        FakeNotices n(runtime, false);
        Switches sw(prefs());
        sw.now.offline = c.atStart;
        Notifier notifier(runtime, n, &sw);
        n.calls.clear();
        until(5 * kMinute);
        sw.now.offline = c.whenAway;
        notify(rt::Event::DEACTIVATE);
        until(20 * kMinute);
        sw.now.offline = c.whenDue;
        until(60 * kMinute);
        EXPECT_EQ(n.calls, c.want) << c.name;
    }
}

}  // namespace
