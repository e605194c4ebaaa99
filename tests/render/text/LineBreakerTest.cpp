/*
 * Checks how text is cut into lines and how UTF-8 is turned into code points and back, without any
 * font. Each line-breaking row goes through lay(), which decodes the text, breaks it with a
 * made-up width function and encodes each resulting range again, so the tables can compare plain
 * strings. Ranges count code points of the decoded text, not bytes. The decoding tests stand apart
 * from this and also cover malformed bytes.
 */
#include "runtime/text/LineBreaker.h"

#include <gtest/gtest.h>
#include "tests/common/CaseName.h"

namespace {

using rt::LineBreaker;

// A width model in place of a font: Japanese characters 10 px, others 5.
std::vector<std::string> lay(const std::string& utf8, bool wrap, double maxWidth) {
    std::u32string t = LineBreaker::decode(utf8);
    // The breaker asks for the width of code points b up to but not including e. With these widths
    // "1,234" is 5 × 5 = 25 px and just fits a 25 px box, while the wide character after it goes
    // to the next line.
    auto width = [&](size_t b, size_t e) {
        double w = 0;
        for (size_t i = b; i < e; ++i) w += LineBreaker::isWide(t[i]) ? 10 : 5;
        return w;
    };
    std::vector<std::string> out;
    // Each line is a range of t. Line breaks and the spaces hanging at a wrap lie outside the
    // ranges, which is why "ab   cd" comes back as "ab" and "cd".
    for (const auto& l : LineBreaker::breakLines(t, wrap, maxWidth, width))
        out.push_back(LineBreaker::encode(t, l.begin, l.end));
    return out;
}

struct BreakCase {
    const char* name;
    const char* text;
    bool wrap;
    double width;
    std::vector<std::string> lines;
};

// name | text | wrap | box width (px) | lines
const BreakCase kCases[] = {
    {"empty is one empty line", "", true, 100, {""}},
    {"fits on one line", "あいう", true, 30, {"あいう"}},
    {"Japanese breaks between any two characters", "あいうえお", true, 30, {"あいう", "えお"}},
    {"a full stop never starts a line", "あいう。えお", true, 30, {"あい", "う。え", "お"}},
    {"small kana never start a line", "あいっう", true, 20, {"あ", "いっ", "う"}},
    {"an opening bracket never ends a line", "あい「う」", true, 30, {"あい", "「う」"}},
    {"Latin breaks at spaces", "ab cd ef", true, 25, {"ab cd", "ef"}},
    {"a word too long for a line is cut", "abcdefgh", true, 20, {"abcd", "efgh"}},
    {"spaces hang at the end of a line", "ab   cd", true, 10, {"ab", "cd"}},
    {"Latin next to Japanese may break", "HP100のダメージ", true, 40, {"HP100の", "ダメージ"}},
    {"numbers with commas stay whole", "1,234個", true, 25, {"1,234", "個"}},
    {"no wrap keeps a long line", "あいうえおかきくけこ", false, 30, {"あいうえおかきくけこ"}},
    {"newline breaks without wrap", "ab\ncd", false, 100, {"ab", "cd"}},
    {"CR LF is one break", "ab\r\ncd", false, 100, {"ab", "cd"}},
    {"a lone CR breaks", "ab\rcd", false, 100, {"ab", "cd"}},
    {"a trailing newline makes an empty line", "ab\n", false, 100, {"ab", ""}},
    {"blank lines are kept", "a\n\nb", false, 100, {"a", "", "b"}},
    {"wrapping restarts after a newline", "あいうえ\nかき", true, 30, {"あいう", "え", "かき"}},
    {"narrower than a character: one a line", "あい", true, 5, {"あ", "い"}},
};

class BreakTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(BreakTest, Lines) {
    const BreakCase& c = GetParam();
    // Where a character may not start a line, the break moves back. In "あいう。えお" at 30 px three
    // characters fit, but the full stop would then come first, so "う" goes down with it: "あい",
    // "う。え", "お".
    EXPECT_EQ(lay(c.text, c.wrap, c.width), c.lines) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, BreakTest, ::testing::ValuesIn(kCases), urno_test::CaseName{});

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::u32string code;
};

// name | UTF-8 bytes | code points
const Utf8Case kUtf8[] = {
    {"ASCII", "a1", U"a1"},
    {"Japanese", "洞窟:1,234個", U"洞窟:1,234個"},
    {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
    {"a stray continuation byte",
     "a\x80"
     "b",
     U"a\uFFFDb"},
    {"cut short", "\xE6\xB4", U"\uFFFD\uFFFD"},
    {"overlong", "\xC0\xAF", U"\uFFFD\uFFFD"},
    {"a surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, Decodes) {
    const Utf8Case& c = GetParam();
    // Each byte that cannot be decoded gives one U+FFFD of its own, not one for the whole
    // sequence: the three bytes of the surrogate give three. Decoding then goes on, so the "b"
    // after the stray byte is kept.
    EXPECT_EQ(LineBreaker::decode(c.bytes), c.code) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Test, ::testing::ValuesIn(kUtf8), urno_test::CaseName{});

TEST(Utf8, EncodesBack) {
    std::u32string t = U"a洞\U0001F600é";
    EXPECT_EQ(LineBreaker::encode(t, 0, t.size()), "a洞\xF0\x9F\x98\x80\xC3\xA9");
    EXPECT_EQ(LineBreaker::encode(t, 1, 2), "洞");
    // The text has four code points, so an end of 99 is cut back to 4 instead of reading past it.
    EXPECT_EQ(LineBreaker::encode(t, 3, 99), "é");
}

}  // namespace
