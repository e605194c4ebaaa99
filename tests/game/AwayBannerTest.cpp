// The time away as the "while you were away" banner words it.
#include <gtest/gtest.h>

#include <limits>

#include "game/AwayBanner.h"

namespace {

TEST(AwayBannerTest, TimeAwayInItsTwoLargestUnits) {
    // milliseconds away -> text
    const struct {
        double ms;
        const char* text;
    } cases[] = {
        {0, "0秒"},
        {59999, "59秒"},
        {60000, "1分0秒"},
        {600500, "10分0秒"},
        {3599999, "59分59秒"},
        {3600000, "1時間0分"},
        {7500000, "2時間5分"},
        {86399999, "23時間59分"},
        {86400000, "1日0時間"},
        {90000000, "1日1時間"},
        {-5000, "0秒"},  // a clock set back
        {std::numeric_limits<double>::quiet_NaN(), "0秒"},
        {8639999999, "99日23時間"},
        {8640000000, "100日"},
        {1e300, "2,147,483,647日"},
    };
    for (const auto& c : cases) EXPECT_EQ(urno::AwayBanner::awayText(c.ms), c.text) << c.ms;
}

}  // namespace
