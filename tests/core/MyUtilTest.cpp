/*
 * Checks the text helpers that turn amounts into what the player reads, along with the random
 * range rule, trimming, the language check and opening a web address. Most tests walk a table of
 * inputs and expected results, so a new case is usually one more row. The chosen notation is
 * static state in MyUtil that the text helpers consult, so the tests that change it share a
 * fixture that restores Commas. The random source is likewise shared and is seeded before it is
 * sampled.
 */
#include "core/MyUtil.h"

#include "runtime/app/Application.h"
#include "runtime/app/Browser.h"
#include "runtime/app/Random.h"
#include "runtime/app/Runtime.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <stdexcept>

namespace {

using urno::formatComma;
using urno::MyUtil;

// input, grouped: the behaviour of (\d)(?=(\d{3})+(?!\d)) -> "$1,"
struct CommaCase {
    // The trim table reuses this struct, with the trimmed text in the second field.
    const char* in;
    const char* out;
};
// A digit gets a comma when the digits after it, up to the next non-digit, number a multiple of
// three. In 12345.6789 that holds for the 2 (345 follows) and for the 6 (789 follows), because the
// point merely ends one run and begins another.
const CommaCase kCommaCases[] = {
    {"", ""},
    {"0", "0"},
    {"999", "999"},
    {"1000", "1,000"},
    {"1234567", "1,234,567"},
    {"1234.5", "1,234.5"},
    {"0.5", "0.5"},
    {"12345.6789", "12,345.6,789"},  // the fraction is grouped as well
    {"-1234567", "-1,234,567"},
    {"1e+21", "1e+21"},
    {"1.2345e+30", "1.2,345e+30"},  // the bare rule does touch exponent forms
    {"abc1234def56789", "abc1,234def56,789"},
    {"1234 5678", "1,234 5,678"},
    {"１２３４", "１２３４"},  // \d is ASCII only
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
// Money is rounded to a whole number and rates to one decimal, halves going up: 17.25 shows as 17
// and as 17.3. From 1e21 on the exponent form appears ungrouped, unlike the bare rule above, which
// would put a comma into 1.2345e+30.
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

// The other notations. Each case sets the notation and puts Commas back.
class NotationTest : public ::testing::Test {
protected:
    // The notation outlives a test, and DisplayedNumbers expects Commas. TearDown also runs after
    // a failed assertion, so one failure does not spread to other tests.
    void TearDown() override { MyUtil::setNotation(urno::Notation::Commas); }
};

// value, money text under Man, under Exponent
struct NotationCase {
    double in;
    const char* man;
    const char* exponent;
};
// Amounts become whole digits first, then Man writes the leading group of four and the one right
// below it, leaving out a group of zeros. So 100010000 keeps its 1万, but the final 1 of 100000001
// lies too low. Exponent cuts rather than rounds: 12345 gives 1.234e+4 and 99999999 stays
// 9.999e+7. Below five digits both write the plain number.
const NotationCase kMoneyCases[] = {
    {0, "0 G", "0 G"},
    {9999, "9999 G", "9999 G"},
    {9999.5, "1万 G", "1.000e+4 G"},  // rounds up to five digits first
    {10000, "1万 G", "1.000e+4 G"},
    {12345, "1万2345 G", "1.234e+4 G"},
    {99999999, "9999万9999 G", "9.999e+7 G"},
    {100000000, "1億 G", "1.000e+8 G"},
    {100000001, "1億 G", "1.000e+8 G"},  // the third unit is dropped
    {100010000, "1億1万 G", "1.000e+8 G"},
    {1234567890123.0, "1兆2345億 G", "1.234e+12 G"},
    {990875000000000000000.0, "9垓9087京 G", "9.908e+20 G"},
    {1e21, "10垓 G", "1.000e+21 G"},  // where Commas turns to its exponent form
    {1.5e25, "15秭 G", "1.500e+25 G"},
    {1.2345678e28, "1穣2345秭 G", "1.234e+28 G"},
    {9.99e71, "9990無量大数 G", "9.990e+71 G"},
    {1e73, "1.000e+73 G", "1.000e+73 G"},  // past the last unit
    {std::numeric_limits<double>::max(), "1.797e+308 G", "1.797e+308 G"},
    {-12345, "-1万2345 G", "-1.234e+4 G"},
};

TEST_F(NotationTest, MoneyInEachNotation) {
    for (const auto& c : kMoneyCases) {
        MyUtil::setNotation(urno::Notation::Man);
        EXPECT_EQ(MyUtil::moneyText(c.in), c.man) << c.in;
        MyUtil::setNotation(urno::Notation::Exponent);
        EXPECT_EQ(MyUtil::moneyText(c.in), c.exponent) << c.in;
    }
}

// Rates are rounded to a tenth before the size is judged, so 9999.96 becomes 10000.0 and shows as
// 1万. From there on the decimal is cut, not rounded: 12345.6 gives 1万2345, not 1万2346.
TEST_F(NotationTest, RatesAndCounts) {
    MyUtil::setNotation(urno::Notation::Man);
    EXPECT_EQ(MyUtil::mpsText(1234.5), "1234.5 G/秒");  // short rates keep their decimal
    EXPECT_EQ(MyUtil::mpsText(9999.96), "1万 G/秒");
    EXPECT_EQ(MyUtil::mpsText(123456789.9), "1億2345万 G/秒");
    EXPECT_EQ(MyUtil::mpsPlainText(12345.6), "1万2345");
    EXPECT_EQ(MyUtil::koText(2147483647), "21億4748万個");
    EXPECT_EQ(MyUtil::kaiText(10000), "1万回");
    EXPECT_EQ(MyUtil::feverGainText(54321), "+5万4321");
    EXPECT_EQ(MyUtil::plainDigits(99999), "9万9999");
    MyUtil::setNotation(urno::Notation::Exponent);
    EXPECT_EQ(MyUtil::mpsText(123456789.9), "1.234e+8 G/秒");
    EXPECT_EQ(MyUtil::koText(2147483647), "2.147e+9個");
    MyUtil::setNotation(urno::Notation::Commas);
    EXPECT_EQ(MyUtil::plainDigits(99999), "99999");  // as the game always wrote it
}

// Every unit at its exact boundary (decimal digits, which a double cannot
// hold exactly from 10^23 on), and the largest number each unit writes.
TEST_F(NotationTest, EveryUnitBoundary) {
    const char* units[] = {"万", "億", "兆", "京",     "垓",     "秭",     "穣",       "溝",      "澗",
                           "正", "載", "極", "恒河沙", "阿僧祇", "那由他", "不可思議", "無量大数"};
    // Unit k stands for 10^(4k), written as a 1 and 4k zeros. The largest number it leads has 4k +
    // 4 nines, of which two groups of four are shown; for k = 1 the lower group has no unit name.
    for (size_t k = 1; k <= 17; ++k) {
        std::string one(4 * k + 1, '0');
        one[0] = '1';
        EXPECT_EQ(MyUtil::unitDigits(one, urno::Notation::Man), std::string("1") + units[k - 1]);
        const std::string most = std::string(4 * k + 4, '9');
        EXPECT_EQ(MyUtil::unitDigits(most, urno::Notation::Man),
                  std::string("9999") + units[k - 1] + "9999" + (k >= 2 ? units[k - 2] : ""));
        EXPECT_EQ(MyUtil::unitDigits(one, urno::Notation::Exponent), "1.000e+" + std::to_string(4 * k));
    }
    // 73 digits are one more than the 72 that the last unit can lead, so Man falls back to the
    // exponent form.
    std::string past(73, '0');
    past[0] = '1';
    EXPECT_EQ(MyUtil::unitDigits(past, urno::Notation::Man), "1.000e+72");
    EXPECT_EQ(MyUtil::unitDigits("9999", urno::Notation::Man), "9999");
}

// r, nMin, nMax, result
struct RandomCase {
    double r;
    int32_t lo;
    int32_t hi;
    int32_t out;
};
// The results follow lo + floor(r * (hi - lo + 1)): 0.7999 * 5 = 3.9995 gives 3. The r just below
// 1 must reach hi without passing it. The full int32 range has 2^32 values, so its width does not
// fit in an int32.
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
    // A fixed seed makes the counts the same on every run, so the test cannot fail by chance now
    // and then.
    rt::seedRandom(12345);
    std::array<int, 5> seen{};
    const int draws = 50000;
    for (int i = 0; i < draws; ++i) {
        int32_t v = MyUtil::xGetRandom(0, 4);
        // These stop the test before v is used as an index, since a value outside 0 to 4 would
        // write past the array.
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 4);
        ++seen[static_cast<size_t>(v)];
    }
    // Each value is expected 10000 times, give or take 1000. The usual spread is about 90, so only
    // a real bias falls outside.
    for (int n : seen) EXPECT_NEAR(n, draws / 5, draws / 50);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(MyUtil::xGetRandom(3, 3), 3);
}

// input, trimmed
const CommaCase kTrimCases[] = {
    {"ok\r\n", "ok"}, {"  \n\r ok go \r\n ", "ok go"}, {"\tok\t", "\tok\t"}, {" \n\r", ""}, {"", ""}, {"a", "a"},
};

// Spaces, carriage returns and line feeds go from both ends in any mixture; tabs and inner spaces
// stay.
TEST(MyUtilTest, Trim) {
    for (const auto& c : kTrimCases) EXPECT_EQ(MyUtil::trim(c.in), c.out) << c.in;
}

// Only the exact code "ja" counts, with neither region nor capitals accepted. The overload taking
// the application has to follow device.language as it changes.
TEST(MyUtilTest, CheckJP) {
    EXPECT_TRUE(MyUtil::checkJP("ja"));
    EXPECT_FALSE(MyUtil::checkJP("ja-JP"));
    EXPECT_FALSE(MyUtil::checkJP("JA"));
    EXPECT_FALSE(MyUtil::checkJP(""));
    rt::Runtime runtime;
    rt::Application& app = runtime.application();
    auto& device = app.device();
    device.language = "ja";
    EXPECT_TRUE(MyUtil::checkJP(app));
    device.language = "en";
    EXPECT_FALSE(MyUtil::checkJP(app));
}

TEST(MyUtilTest, WebOpenSwallowsFailures) {
    rt::Runtime runtime;
    std::string opened;
    runtime.browser().setOpener([&](const std::string& url) { opened = url; });
    MyUtil::webOpen(runtime, "https://www.urno.example/app_p/privacy.html");
    EXPECT_EQ(opened, "https://www.urno.example/app_p/privacy.html");
    // This opener stays in place for both calls below, so the malformed address must not let an
    // exception out either, whether it is refused earlier or reaches the opener.
    runtime.browser().setOpener([](const std::string&) { throw std::runtime_error("no browser"); });
    EXPECT_NO_THROW(MyUtil::webOpen(runtime, "https://www.urno.example/"));
    EXPECT_NO_THROW(MyUtil::webOpen(runtime, "not an address"));
}

}  // namespace
