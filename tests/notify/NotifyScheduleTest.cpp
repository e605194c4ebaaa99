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

// The parser takes one key and value per line: a comment line and the unknown window_x are passed
// over, several spaces may part key and value, and a carriage return before the line break does no
// harm.
TEST(NotifyPrefsTest, ReadsItsKeysAndKeepsTheDefaultsOtherwise) {
    EXPECT_EQ(NotifyPrefs::parse(""), NotifyPrefs{}) << "off by default, quiet 22:00 to 08:00";
    // Clock times become minutes after midnight, so 23:30 gives 1410 and 06:05 gives 365.
    NotifyPrefs p = NotifyPrefs::parse(
        "# urno\nwindow_x 10\nnotify_fever 1\nnotify_offline 0\n"
        "quiet_start 23:30\r\nquiet_end   06:05\n");
    EXPECT_TRUE(p.fever);
    EXPECT_FALSE(p.offline);
    EXPECT_EQ(p.quietStart, 23 * 60 + 30);
    EXPECT_EQ(p.quietEnd, 6 * 60 + 5);
    // Each of these four values is refused for its own reason: a word, a number other than 0 or 1,
    // an hour past 23, and an hour of one digit. The last differs from the default of 08:00, so
    // reading 7:00 after all would make the comparison fail.
    NotifyPrefs bad = NotifyPrefs::parse("notify_fever yes\nnotify_offline 2\nquiet_start 24:00\nquiet_end 7:00\n");
    EXPECT_EQ(bad, NotifyPrefs{}) << "values it cannot read leave the defaults";
}

// 2027-01-02 00:00 UTC, and minutes from there.
constexpr double kDay = 1798848000000.0;
// Turns a table time into the milliseconds the schedule works in; t(12, 40) is 760, which lands
// 45600000 ms after kDay.
constexpr double min(double m) {
    return kDay + m * 60000.0;
}

// Minutes after kDay of a clock time; past 24 the next day.
constexpr double t(int hour, int minute = 0) {
    // Nothing wraps at 24, so the morning after kDay can be told from that of kDay itself: t(8) is
    // 480 and t(32) is 1920.
    return hour * 60 + minute;
}

// A row says what differs from the usual day: both kinds off, quiet from
// 22:00 to 08:00, the clock at UTC, the game away.
struct ScheduleCase {
    // The rows use designated initialisers, which must follow the order of declaration, so a new
    // field needs its place in the rows as well as here.
    const char* name = "";
    bool fever = false, offline = false;
    struct Quiet {
        // A start later than the end means that the span crosses midnight; equal values mean no
        // quiet hours at all.
        int start = 22 * 60, end = 8 * 60;  // minutes after local midnight
    } quiet = {};
    // Only the quiet hours are local. The times in `at` and the expected times stay in UTC
    // whatever the offset.
    int utcOffsetMin = 0;
    bool inFront = false;
    struct At {
        // Rows fill this by position: the last fever, going away, then the clock when the schedule
        // is asked.
        double lastFever = 0, away = 0, now = 0;
    } at = {};
    // An empty optional is an expectation too: the row fails if a notice of that kind comes.
    std::optional<double> feverAt = {}, offlineAt = {};  // none: no notice
};

// A due time is first moved up to now when it has passed, and only then checked against the quiet
// hours. Looked at 23:00, a fever due at 12:40 becomes 23:00 and so waits for 08:00, t(32). In the
// row with the offset, 12:40 UTC is 21:40 local and quiet ends at 07:00 local, which is 22:00 UTC,
// t(22).
const ScheduleCase kCases[] = {
    {.name = "both off: nothing", .at = {t(12), t(12, 10), t(12, 10)}},
    {.name = "fever 40 min after the last one",
     .fever = true,
     .at = {t(12), t(12, 10), t(12, 10)},
     .feverAt = t(12, 40)},
    {.name = "offline full 30 min after going away",
     .offline = true,
     .at = {t(12), t(12, 10), t(12, 10)},
     .offlineAt = t(12, 40)},
    {.name = "each kind on its own",
     .fever = true,
     .offline = true,
     .at = {t(12), t(12, 10), t(12, 10)},
     .feverAt = t(12, 40),
     .offlineAt = t(12, 40)},
    {.name = "the game in front: nothing",
     .fever = true,
     .offline = true,
     .inFront = true,
     .at = {t(12), t(12, 10), t(12, 10)}},
    {.name = "fever already ready when the game went away: no notice",
     .fever = true,
     .at = {t(12), t(12, 50), t(12, 50)}},
    {.name = "quiet hours across midnight: waits for 08:00",
     .fever = true,
     .offline = true,
     .at = {t(21, 40), t(21, 50), t(21, 50)},
     .feverAt = t(32),
     .offlineAt = t(32)},
    {.name = "quiet hours after midnight: the same morning",
     .fever = true,
     .at = {t(25), t(25, 5), t(25, 5)},
     .feverAt = t(32)},
    {.name = "just before the quiet hours: on time",
     .fever = true,
     .at = {t(21), t(21, 5), t(21, 5)},
     .feverAt = t(21, 40)},
    {.name = "the end of the quiet hours is not quiet",
     .offline = true,
     .at = {t(0), t(7, 30), t(7, 30)},
     .offlineAt = t(8)},
    {.name = "quiet hours within a day (13:00 to 14:00)",
     .offline = true,
     .quiet = {13 * 60, 14 * 60},
     .at = {t(0), t(12, 45), t(12, 45)},
     .offlineAt = t(14)},
    {.name = "no quiet hours when start is end",
     .fever = true,
     .quiet = {0, 0},
     .at = {t(2), t(2, 5), t(2, 5)},
     .feverAt = t(2, 40)},
    {.name = "local time: 12:40 UTC is 21:40 in Tokyo, quiet from 21:00 there",
     .fever = true,
     .quiet = {21 * 60, 7 * 60},
     .utcOffsetMin = 9 * 60,
     .at = {t(12), t(12, 10), t(12, 10)},
     .feverAt = t(22)},
    {.name = "clock set back after going away: still 30 min after, by the wall clock",
     .offline = true,
     .at = {t(0), t(12), t(11)},
     .offlineAt = t(12, 30)},
    {.name = "clock set back before the last fever: ready when the game says so",
     .fever = true,
     .at = {t(15), t(12), t(12)},
     .feverAt = t(15, 40)},
    {.name = "looked at late (clock moved on): due now",
     .fever = true,
     .offline = true,
     .at = {t(12), t(12, 10), t(15)},
     .feverAt = t(15),
     .offlineAt = t(15)},
    {.name = "looked at late, inside quiet hours: the morning",
     .fever = true,
     .offline = true,
     .at = {t(12), t(12, 10), t(23)},
     .feverAt = t(32),
     .offlineAt = t(32)},
};

class ScheduleTest : public ::testing::TestWithParam<ScheduleCase> {};

// Copies one row into the schedule's input and sorts what comes back by kind, so the order of the
// returned notices doesn't matter.
TEST_P(ScheduleTest, Due) {
    const ScheduleCase& c = GetParam();
    NotifySchedule::Input in;
    in.prefs.fever = c.fever;
    in.prefs.offline = c.offline;
    in.prefs.quietStart = c.quiet.start;
    in.prefs.quietEnd = c.quiet.end;
    in.utcOffsetMin = c.utcOffsetMin;
    in.inFront = c.inFront;
    in.lastFeverMs = min(c.at.lastFever);
    in.awayMs = min(c.at.away);
    in.nowMs = min(c.at.now);
    std::optional<double> fever, offline;
    for (const NotifySchedule::Due& d : NotifySchedule::due(in)) {
        std::optional<double>& slot = d.kind == Kind::FeverReady ? fever : offline;
        // Without this a second notice of the same kind would overwrite the first and go unseen.
        EXPECT_FALSE(slot) << "one notice of a kind";
        // Whole minutes stay exact in a double at this size, so the results can be compared for
        // equality.
        slot = (d.atMs - kDay) / 60000.0;
    }
    EXPECT_EQ(fever, c.feverAt) << c.name;
    EXPECT_EQ(offline, c.offlineAt) << c.name;
}

// The last argument makes the name of each instance. googletest wants those unique and without
// spaces or punctuation, which the row names are full of.
INSTANTIATE_TEST_SUITE_P(Table, ScheduleTest, ::testing::ValuesIn(kCases), urno_test::CaseName{});

}  // namespace
