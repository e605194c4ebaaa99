#include "runtime/base/Num.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// input, ToInt32
struct Int32Case {
    double in;
    int32_t out;
};
const Int32Case kInt32Cases[] = {
    {0.0, 0},
    {-0.0, 0},
    {-1.9, -1},
    {1.9, 1},
    {2147483647.0, 2147483647},
    {2147483648.0, -2147483647 - 1},  // 2^31 wraps to -2^31
    {-2147483648.0, -2147483647 - 1},
    {-2147483649.0, 2147483647},  // -2^31-1 wraps to 2^31-1
    {4294967296.0, 0},
    {4294967297.5, 1},
    {1e20, 1661992960},  // 1e20 mod 2^32, as in ECMAScript
    {-1e20, -1661992960},
    {kNaN, 0},
    {kInf, 0},
    {-kInf, 0},
    {1.7976931348623157e308, 0},
};

TEST(NumTest, ToInt32Table) {
    for (const auto& c : kInt32Cases) EXPECT_EQ(rt::toInt32(c.in), c.out) << c.in;
}

TEST(NumTest, ToUint32) {
    EXPECT_EQ(rt::toUint32(-1.0), 4294967295u);
    EXPECT_EQ(rt::toUint32(4294967296.0 + 5), 5u);
    EXPECT_EQ(rt::toUint32(kNaN), 0u);
}

// value, digits, text
struct FixedCase {
    double in;
    int digits;
    const char* out;
};
const FixedCase kFixedCases[] = {
    {999.5, 0, "1000"},
    {0.5, 0, "1"},
    {1.5, 0, "2"},
    {2.5, 0, "3"},
    {22.813124999999996, 0, "23"},
    {17.25, 0, "17"},
    {17.25, 1, "17.3"},  // 17.25 is exact: a tie, away from zero
    {1.005, 2, "1.00"},  // 1.005 is really 1.00499999999999989...
    {1234567.89, 1, "1234567.9"},
    {1234567.89, 2, "1234567.89"},
    {1e21, 0, "1e+21"},
    {-1e21, 2, "-1e+21"},
    {1e20, 0, "100000000000000000000"},
    {-2.5, 0, "-3"},
    {-1.25, 1, "-1.3"},
    {-0.0, 0, "0"},
    {-0.0, 2, "0.00"},
    {0.0, 3, "0.000"},
    {0.001, 2, "0.00"},
    {0.005, 2, "0.01"},  // 0.005 is slightly above 0.005
    {123.456, 5, "123.45600"},
    {kNaN, 2, "NaN"},
    {4e19, 0, "40000000000000000000"},
};

TEST(NumTest, ToFixedTable) {
    for (const auto& c : kFixedCases) EXPECT_EQ(rt::toFixed(c.in, c.digits), c.out) << c.in << " " << c.digits;
}

// value, text
struct StringCase {
    double in;
    const char* out;
};
const StringCase kStringCases[] = {
    {0.0, "0"},
    {-0.0, "0"},
    {1.0, "1"},
    {-1.5, "-1.5"},
    {22.813124999999996, "22.813124999999996"},
    {0.1, "0.1"},
    {0.2, "0.2"},
    {0.30000000000000004, "0.30000000000000004"},
    {4e19, "40000000000000000000"},
    {1e21, "1e+21"},
    {1.5e21, "1.5e+21"},
    {123456789012345680000.0, "123456789012345680000"},
    {1.5e-7, "1.5e-7"},
    {1e-7, "1e-7"},
    {0.000001, "0.000001"},
    {0.0000015, "0.0000015"},
    {1.7976931348623157e308, "1.7976931348623157e+308"},
    {5e-324, "5e-324"},
    {2147483648.0, "2147483648"},
    {kNaN, "NaN"},
    {kInf, "Infinity"},
    {-kInf, "-Infinity"},
};

TEST(NumTest, NumberToStringTable) {
    for (const auto& c : kStringCases) EXPECT_EQ(rt::numberToString(c.in), c.out) << c.out;
}

}  // namespace

namespace {

// The significant digits of a number's text, without sign, point, exponent
// or leading and trailing zeros ("-0.00120e+5" -> "12").
std::string significantDigits(const std::string& text) {
    std::string d;
    for (char c : text) {
        if (c == 'e') break;
        if (c >= '0' && c <= '9') d.push_back(c);
    }
    size_t first = d.find_first_not_of('0');
    if (first == std::string::npos) return "0";
    d.erase(0, first);
    while (d.size() > 1 && d.back() == '0') d.pop_back();
    return d;
}

// What the standard library's shortest round trip gives (the reference).
std::string referenceDigits(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    return significantDigits(std::string(buf, res.ptr));
}

}  // namespace

// numberToString does its shortest round trip with printf and strtod (not
// every standard library has floating-point to_chars): it must give the same
// digits as to_chars on every kind of double, and read back exactly.
TEST(NumTest, NumberToStringIsTheShortestRoundTrip) {
    std::vector<double> values;
    std::mt19937_64 rng(20260101);
    for (int i = 0; i < 200000; ++i) {
        uint64_t bits = rng();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v) && v != 0) values.push_back(v);
    }
    // Powers of two and their neighbours: the round-trip interval is lopsided there.
    for (int e = -1074; e <= 1023; ++e) {
        double p = std::ldexp(1.0, e);
        values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, kInf)});
    }
    // Subnormals, integers, short decimals, the ends of the range and 1e21.
    for (uint64_t bits = 1; bits < 5000; bits += 7) {
        double v;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
    }
    for (int i = 0; i < 20000; ++i) values.push_back(static_cast<double>(rng() >> (i % 64)));
    for (int i = 1; i < 20000; ++i) values.push_back(i / 1000.0);
    for (int e = -323; e <= 308; ++e) values.push_back(std::strtod(("1e" + std::to_string(e)).c_str(), nullptr));
    values.insert(values.end(), {1e21, std::nextafter(1e21, 0.0), 999999999999999900000.0, 0.1 + 0.2,
                                 std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                 std::numeric_limits<double>::denorm_min()});
    int failures = 0;
    for (double v : values) {
        std::string text = rt::numberToString(v);
        bool same = significantDigits(text) == referenceDigits(v) && std::strtod(text.c_str(), nullptr) == v;
        if (!same && ++failures <= 10) ADD_FAILURE() << std::hexfloat << v << ": " << text;
    }
    EXPECT_EQ(failures, 0) << "of " << values.size();
}
