// When the notices come: the settings file's keys, then the schedule as a
// table of clocks (set back, quiet hours across midnight, the game in front).
#include "notify/NotifySchedule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/common/CaseName.h"

namespace {

using urno::NotifyPrefs;
using urno::NotifySchedule;
using Kind = NotifySchedule::Kind;

TEST(NotifyPrefsTest, ReadsItsKeysAndKeepsTheDefaultsOtherwise) {
    EXPECT_EQ(NotifyPrefs::parse(""), NotifyPrefs{}) << "off by default, quiet 22:00 to 08:00";
    NotifyPrefs p = NotifyPrefs::parse(
        "# urno\nwindow_x 10\nnotify_fever 1\nnotify_offline 0\n"
        "quiet_start 23:30\r\nquiet_end   06:05\n");
    EXPECT_TRUE(p.fever);
    EXPECT_FALSE(p.offline);
    EXPECT_EQ(p.quietStart, 23 * 60 + 30);
    EXPECT_EQ(p.quietEnd, 6 * 60 + 5);
    NotifyPrefs bad = NotifyPrefs::parse("notify_fever yes\nnotify_offline 2\nquiet_start 24:00\nquiet_end 7:00\n");
    EXPECT_EQ(bad, NotifyPrefs{}) << "values it cannot read leave the defaults";
}

// 2027-01-02 00:00 UTC, and minutes from there.
constexpr double kDay = 1798848000000.0;
constexpr double min(double m) {
    return kDay + m * 60000.0;
}

struct ScheduleCase {
    const char* name;
    bool fever, offline;
    int quietStart, quietEnd;  // minutes after local midnight
    int utcOffsetMin;
    bool inFront;
    double lastFever, away, now;               // minutes after kDay
    std::optional<double> feverAt, offlineAt;  // minutes after kDay; none: no notice
};

constexpr int H = 60;
// name | kinds on | quiet hours | local offset | in front | last fever, away, now | fever due, offline due
const ScheduleCase kCases[] = {
    {"both off: nothing", false, false, 22 * H, 8 * H, 0, false, 12 * H, 12 * H + 10, 12 * H + 10, {}, {}},
    {"fever 40 min after the last one",
     true,
     false,
     22 * H,
     8 * H,
     0,
     false,
     12 * H,
     12 * H + 10,
     12 * H + 10,
     12 * H + 40,
     {}},
    {"offline full 30 min after going away",
     false,
     true,
     22 * H,
     8 * H,
     0,
     false,
     12 * H,
     12 * H + 10,
     12 * H + 10,
     {},
     12 * H + 40},
    {"each kind on its own", true, true, 22 * H, 8 * H, 0, false, 12 * H, 12 * H + 10, 12 * H + 10, 12 * H + 40,
     12 * H + 40},
    {"the game in front: nothing", true, true, 22 * H, 8 * H, 0, true, 12 * H, 12 * H + 10, 12 * H + 10, {}, {}},
    {"fever already ready when the game went away: no notice",
     true,
     false,
     22 * H,
     8 * H,
     0,
     false,
     12 * H,
     12 * H + 50,
     12 * H + 50,
     {},
     {}},
    {"quiet hours across midnight: waits for 08:00", true, true, 22 * H, 8 * H, 0, false, 21 * H + 40, 21 * H + 50,
     21 * H + 50, 24 * H + 8 * H, 24 * H + 8 * H},
    {"quiet hours after midnight: the same morning",
     true,
     false,
     22 * H,
     8 * H,
     0,
     false,
     24 * H + 1 * H,
     24 * H + 1 * H + 5,
     24 * H + 1 * H + 5,
     24 * H + 8 * H,
     {}},
    {"just before the quiet hours: on time",
     true,
     false,
     22 * H,
     8 * H,
     0,
     false,
     21 * H,
     21 * H + 5,
     21 * H + 5,
     21 * H + 40,
     {}},
    {"the end of the quiet hours is not quiet",
     false,
     true,
     22 * H,
     8 * H,
     0,
     false,
     0,
     7 * H + 30,
     7 * H + 30,
     {},
     8 * H},
    {"quiet hours within a day (13:00 to 14:00)",
     false,
     true,
     13 * H,
     14 * H,
     0,
     false,
     0,
     12 * H + 45,
     12 * H + 45,
     {},
     14 * H},
    {"no quiet hours when start is end", true, false, 0, 0, 0, false, 2 * H, 2 * H + 5, 2 * H + 5, 2 * H + 40, {}},
    {"local time: 12:40 UTC is 21:40 in Tokyo, quiet from 21:00 there",
     true,
     false,
     21 * H,
     7 * H,
     9 * H,
     false,
     12 * H,
     12 * H + 10,
     12 * H + 10,
     22 * H,
     {}},
    {"clock set back after going away: still 30 min after, by the wall clock",
     false,
     true,
     22 * H,
     8 * H,
     0,
     false,
     0,
     12 * H,
     11 * H,
     {},
     12 * H + 30},
    {"clock set back before the last fever: ready when the game says so",
     true,
     false,
     22 * H,
     8 * H,
     0,
     false,
     15 * H,
     12 * H,
     12 * H,
     15 * H + 40,
     {}},
    {"looked at late (clock moved on): due now", true, true, 22 * H, 8 * H, 0, false, 12 * H, 12 * H + 10, 15 * H,
     15 * H, 15 * H},
    {"looked at late, inside quiet hours: the morning", true, true, 22 * H, 8 * H, 0, false, 12 * H, 12 * H + 10,
     23 * H, 24 * H + 8 * H, 24 * H + 8 * H},
};

class ScheduleTest : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(ScheduleTest, Due) {
    const ScheduleCase& c = GetParam();
    NotifySchedule::Input in;
    in.prefs.fever = c.fever;
    in.prefs.offline = c.offline;
    in.prefs.quietStart = c.quietStart;
    in.prefs.quietEnd = c.quietEnd;
    in.utcOffsetMin = c.utcOffsetMin;
    in.inFront = c.inFront;
    in.lastFeverMs = min(c.lastFever);
    in.awayMs = min(c.away);
    in.nowMs = min(c.now);
    std::optional<double> fever, offline;
    for (const NotifySchedule::Due& d : NotifySchedule::due(in)) {
        std::optional<double>& slot = d.kind == Kind::FeverReady ? fever : offline;
        EXPECT_FALSE(slot) << "one notice of a kind";
        slot = (d.atMs - kDay) / 60000.0;
    }
    EXPECT_EQ(fever, c.feverAt) << c.name;
    EXPECT_EQ(offline, c.offlineAt) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, ScheduleTest, ::testing::ValuesIn(kCases), urno_test::CaseName{});

}  // namespace
