#include "core/MyUtil.h"

#include "runtime/app/Application.h"
#include "runtime/app/Runtime.h"
#include "runtime/app/Browser.h"
#include "runtime/app/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <stdexcept>

namespace {

using urno::formatComma;
using urno::MyUtil;

// input, grouped: the behaviour of (\d)(?=(\d{3})+(?!\d)) -> "$1,"
struct CommaCase {
    const char* in;
    const char* out;
};
const CommaCase kCommaCases[] = {
    {"", ""},
    {"0", "0"},
    {"999", "999"},
    {"1000", "1,000"},
    {"1234567", "1,234,567"},
    {"1234.5", "1,234.5"},
    {"0.5", "0.5"},
    {"12345.6789", "12,345.6,789"},          // the fraction is grouped as well
    {"-1234567", "-1,234,567"},
    {"1e+21", "1e+21"},
    {"1.2345e+30", "1.2,345e+30"},           // the bare rule does touch exponent forms
    {"abc1234def56789", "abc1,234def56,789"},
    {"1234 5678", "1,234 5,678"},
    {"１２３４", "１２３４"},                 // \d is ASCII only
    {"40000000000000000000", "40,000,000,000,000,000,000"},
};

TEST(FormatCommaTest, RegexTable) {
    for (const auto& c : kCommaCases) EXPECT_EQ(formatComma(c.in), c.out) << c.in;
}

// value, money text, rate text
struct ShownCase {
    double in;
    const char* money;
    const char* rate;
};
const ShownCase kShownCases[] = {
    {0, "0 G", "0.0 G/秒"},
    {999.5, "1,000 G", "999.5 G/秒"},
    {22.813124999999996, "23 G", "22.8 G/秒"},
    {17.25, "17 G", "17.3 G/秒"},
    {0.1, "0 G", "0.1 G/秒"},
    {1234567.89, "1,234,568 G", "1,234,567.9 G/秒"},
    {40000000000000000000.0, "40,000,000,000,000,000,000 G", "40,000,000,000,000,000,000.0 G/秒"},
    {1e21, "1e+21 G", "1e+21 G/秒"},
    {1.2345e30, "1.2345e+30 G", "1.2345e+30 G/秒"},
    {std::numeric_limits<double>::max(), "1.7976931348623157e+308 G", "1.7976931348623157e+308 G/秒"},
};

TEST(MyUtilTest, DisplayedNumbers) {
    for (const auto& c : kShownCases) {
        EXPECT_EQ(MyUtil::moneyText(c.in), c.money) << c.in;
        EXPECT_EQ(MyUtil::mpsText(c.in), c.rate) << c.in;
    }
    EXPECT_EQ(MyUtil::mpsPlainText(0.1), "0.1");
    EXPECT_EQ(MyUtil::mpsPlainText(1234567.89), "1,234,567.9");
    EXPECT_EQ(MyUtil::kaiText(1000), "1,000回");
    EXPECT_EQ(MyUtil::kaiText(0), "0回");
    EXPECT_EQ(MyUtil::koText(25), "25個");
    EXPECT_EQ(MyUtil::koText(2147483647), "2,147,483,647個");
    EXPECT_EQ(MyUtil::feverGainText(1234.5), "+1,235");
    EXPECT_EQ(MyUtil::goldDigits(999.5), "1,000");
}

// r, nMin, nMax, result
struct RandomCase {
    double r;
    int32_t lo;
    int32_t hi;
    int32_t out;
};
const RandomCase kRandomCases[] = {
    {0.0, 3, 3, 3},
    {0.9999999999999999, 3, 3, 3},
    {0.0, 0, 4, 0},
    {0.2, 0, 4, 1},
    {0.7999, 0, 4, 3},
    {0.9999999999999999, 0, 4, 4},
    {0.5, -10, 10, 0},
    {0.0, -2147483647 - 1, 2147483647, -2147483647 - 1},
    {0.9999999999999999, -2147483647 - 1, 2147483647, 2147483647},
};

TEST(MyUtilTest, RandomRule) {
    for (const auto& c : kRandomCases) EXPECT_EQ(MyUtil::xGetRandomWith(c.r, c.lo, c.hi), c.out) << c.r;
}

TEST(MyUtilTest, RandomIsUniformOnTheRuntimeSource) {
    rt::seedRandom(12345);
    std::array<int, 5> seen{};
    const int draws = 50000;
    for (int i = 0; i < draws; ++i) {
        int32_t v = MyUtil::xGetRandom(0, 4);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 4);
        ++seen[static_cast<size_t>(v)];
    }
    for (int n : seen) EXPECT_NEAR(n, draws / 5, draws / 50);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(MyUtil::xGetRandom(3, 3), 3);
}

// input, trimmed
const CommaCase kTrimCases[] = {
    {"ok\r\n", "ok"},
    {"  \n\r ok go \r\n ", "ok go"},
    {"\tok\t", "\tok\t"},
    {" \n\r", ""},
    {"", ""},
    {"a", "a"},
};

TEST(MyUtilTest, Trim) {
    for (const auto& c : kTrimCases) EXPECT_EQ(MyUtil::trim(c.in), c.out) << c.in;
}

TEST(MyUtilTest, CheckJP) {
    EXPECT_TRUE(MyUtil::checkJP("ja"));
    EXPECT_FALSE(MyUtil::checkJP("ja-JP"));
    EXPECT_FALSE(MyUtil::checkJP("JA"));
    EXPECT_FALSE(MyUtil::checkJP(""));
    rt::Application& app = rt::Runtime::current().application();
    auto& device = app.device();
    std::string keep = device.language;
    device.language = "ja";
    EXPECT_TRUE(MyUtil::checkJP(app));
    device.language = "en";
    EXPECT_FALSE(MyUtil::checkJP(app));
    device.language = keep;
}

TEST(MyUtilTest, WebOpenSwallowsFailures) {
    std::string opened;
    rt::setBrowserOpener([&](const std::string& url) { opened = url; });
    MyUtil::webOpen("https://www.urno.example/app_p/privacy.html");
    EXPECT_EQ(opened, "https://www.urno.example/app_p/privacy.html");
    rt::setBrowserOpener([](const std::string&) { throw std::runtime_error("no browser"); });
    EXPECT_NO_THROW(MyUtil::webOpen("https://www.urno.example/"));
    EXPECT_NO_THROW(MyUtil::webOpen("not an address"));
    rt::setBrowserOpener([](const std::string&) {});
}

} // namespace
