/*
 * Draws and measures text with the real rasterizer and a real font, and judges the result by the
 * pixels that come out. Most checks render into a box, reduce the buffer to the extent and count
 * of its inked pixels, and compare that with the box, with another rendering or with the lines
 * reported by layout(). Exact glyph shapes are not compared with stored pictures, so the limits
 * leave a few pixels of room. The end of the file looks at the process around the text: open
 * handles on the font file, and a machine that has no fonts.
 */
#include "runtime/text/TextLayout.h"

#include "runtime/app/Runtime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using rt::PixelBuffer;
using rt::TextAlign;
using rt::TextStyle;

// The game's own rasterizer, made as the game's start-up makes it, on the
// test's own runtime.
class TextLayout : public ::testing::Test {
protected:
    // Installing again on the same runtime returns the same layout, so a test may call this as
    // often as it likes. Each test gets a new fixture and with it a new runtime.
    rt::TextLayout& fonts() { return rt::installTextRasterizer(runtime); }
    rt::Runtime runtime;
};

struct Ink {
    // The start values are inside out, so the first inked pixel sets all four. Both ends are
    // inclusive: the inked width is maxX - minX + 1. Without ink the extents mean nothing, so
    // check any() first.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    int count = 0;
    bool any() const { return count > 0; }
};

// Pixels with more than faint coverage, optionally of one colour only.
Ink inkOf(const PixelBuffer& b, uint32_t rgb = 0x1000000) {
    Ink k;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            uint32_t p = b.pixel(x, y);
            // The top byte is the alpha. Pixels below half coverage are dropped, so that soft
            // glyph edges do not widen the extent.
            if ((p >> 24) < 128) continue;
            // The default of 0x1000000 is one more than the largest RGB value and so turns the
            // colour filter off. Black is 0 and could not serve for that, as the outline test
            // looks for it.
            if (rgb <= 0xFFFFFF && (p & 0xFFFFFF) != rgb) continue;
            k.count++;
            k.minX = std::min(k.minX, x), k.maxX = std::max(k.maxX, x);
            k.minY = std::min(k.minY, y), k.maxY = std::max(k.maxY, y);
        }
    return k;
}

TextStyle style(double width = 300, double height = 40) {
    TextStyle s;
    s.size = 24;
    s.width = width;
    s.height = height;
    return s;
}

TEST_F(TextLayout, FindsDotGothicOrAJapaneseFont) {
    EXPECT_FALSE(fonts().defaultFontFile().empty());
    // The game's own font comes from the Debian package on every machine we set up.
    EXPECT_NE(fonts().defaultFontFile().find("DotGothic16"), std::string::npos) << fonts().defaultFontFile();
}

TEST_F(TextLayout, DrawsTheCounterTextInsideTheBox) {
    TextStyle s = style();
    auto b = fonts().render("あやしい洞窟:1,234個", s, 1.0);
    ASSERT_EQ(b->width(), 300);
    ASSERT_EQ(b->height(), 40);
    // style() sets no colour, so this also checks that text is white unless told otherwise.
    Ink k = inkOf(*b, 0xFFFFFF);
    ASSERT_TRUE(k.any());
    // Inside the box with room to spare: nothing was cut at an edge.
    EXPECT_GT(k.minX, 0);
    EXPECT_GT(k.minY, 0);
    EXPECT_LT(k.maxX, b->width() - 1);
    EXPECT_LT(k.maxY, b->height() - 1);
    // Twelve characters at 24 px: wide, and about one line high.
    EXPECT_GT(k.maxX - k.minX, 150);
    EXPECT_GT(k.maxY - k.minY, 12);
    EXPECT_LT(k.maxY - k.minY, 30);
    // All of it is one line as laid out.
    auto lines = fonts().layout("あやしい洞窟:1,234個", s, 1.0);
    ASSERT_EQ(lines.size(), 1u);
    // The laid-out width counts the glyphs' advances, while the ink leaves out the blank space at
    // the two ends; hence the 6 px of tolerance.
    EXPECT_NEAR(lines[0].width, k.maxX - k.minX + 1, 6);
}

TEST_F(TextLayout, ScaleMultipliesTheBoxAndTheText) {
    TextStyle s = style();
    auto one = fonts().render("洞窟", s, 1.0);
    auto two = fonts().render("洞窟", s, 2.0);
    EXPECT_EQ(two->width(), 600);
    EXPECT_EQ(two->height(), 80);
    Ink a = inkOf(*one), b = inkOf(*two);
    ASSERT_TRUE(a.any() && b.any());
    // The tolerance allows for rounding at each size: hinting and soft edges need not double
    // exactly.
    EXPECT_NEAR(b.maxX - b.minX, 2 * (a.maxX - a.minX), 6);
}

TEST_F(TextLayout, AlignmentMovesTheInk) {
    TextStyle s = style();
    s.align = TextAlign::Left;
    Ink left = inkOf(*fonts().render("ゴールド", s, 1.0));
    s.align = TextAlign::Center;
    Ink centre = inkOf(*fonts().render("ゴールド", s, 1.0));
    s.align = TextAlign::Right;
    Ink right = inkOf(*fonts().render("ゴールド", s, 1.0));
    ASSERT_TRUE(left.any() && centre.any() && right.any());
    EXPECT_LT(left.minX, 8);
    // The box is 300 wide, so the middle of the centred ink should lie near 150.
    EXPECT_NEAR((centre.minX + centre.maxX) / 2.0, 150, 6);
    EXPECT_GT(right.maxX, 300 - 8);
    EXPECT_LT(left.minX, centre.minX);
    EXPECT_LT(centre.minX, right.minX);
    // Same glyphs, same width wherever they are.
    EXPECT_NEAR(left.maxX - left.minX, right.maxX - right.minX, 1);
}

TEST_F(TextLayout, WrapsALongJapaneseLine) {
    TextStyle s = style(200, 120);
    s.multiline = true;
    s.wordWrap = true;
    const std::string text = "ゆうしゃはつぼをこわしてゴールドをてにいれた。";
    auto lines = fonts().layout(text, s, 1.0);
    ASSERT_GT(lines.size(), 1u);
    // The text gets 4 px less than the box is wide, so the limit is 196 and not 200.
    for (const auto& l : lines) EXPECT_LE(l.width, 200 - 4) << l.text;
    EXPECT_GT(lines[1].y, lines[0].y);
    std::string joined;
    for (const auto& l : lines) joined += l.text;
    // This holds because the sentence has no spaces. At a Latin break the hanging spaces are left
    // out of the lines, and joining them would not give the text back.
    EXPECT_EQ(joined, text) << "nothing lost or doubled at the breaks";
    // The second line is drawn below the first.
    Ink k = inkOf(*fonts().render(text, s, 1.0));
    EXPECT_GT(k.maxY, lines[1].y);
    // Without wrapping it stays on one line (and is cut at the box).
    s.wordWrap = false;
    // Only wordWrap is switched off; multiline stays on and does not by itself break a line that
    // is too long.
    EXPECT_EQ(fonts().layout(text, s, 1.0).size(), 1u);
}

TEST_F(TextLayout, LatinWrapsAtSpaces) {
    TextStyle s = style(120, 120);
    s.wordWrap = true;
    s.multiline = true;
    auto lines = fonts().layout("tap the pot to break it", s, 1.0);
    ASSERT_GT(lines.size(), 1u);
    for (const auto& l : lines) {
        EXPECT_FALSE(l.text.empty());
        // Spaces at a break belong to neither line. One kept at the front would shift the line to
        // the right, one at the back would throw off centred and right-aligned text.
        EXPECT_NE(l.text.front(), ' ');
        EXPECT_NE(l.text.back(), ' ');
    }
    EXPECT_EQ(lines[0].text.substr(0, 3), "tap");
}

TEST_F(TextLayout, NewlinesBreakAndLeadingSpacesTheLines) {
    TextStyle s = style(300, 120);
    // Neither multiline nor wordWrap is set here: the newline alone makes the second line.
    auto tight = fonts().layout("一\n二", s, 1.0);
    ASSERT_EQ(tight.size(), 2u);
    s.leading = 10;
    auto loose = fonts().layout("一\n二", s, 1.0);
    ASSERT_EQ(loose.size(), 2u);
    // Leading is added once between neighbouring lines, and exactly, so the gap is compared
    // without tolerance.
    EXPECT_EQ(loose[1].y - loose[0].y, tight[1].y - tight[0].y + 10);
}

TEST_F(TextLayout, EmptyTextIsAClearBox) {
    auto b = fonts().render("", style(), 1.0);
    ASSERT_EQ(b->width(), 300);
    ASSERT_EQ(b->height(), 40);
    // Every pixel must be 0, alpha included: an empty text still gives a buffer of full size, with
    // nothing drawn in it.
    for (int y = 0; y < b->height(); ++y)
        for (int x = 0; x < b->width(); ++x) ASSERT_EQ(b->pixel(x, y), 0u);
}

TEST_F(TextLayout, TextColourAndOutline) {
    TextStyle s = style();
    s.color = 0xFFCC00;
    auto plain = fonts().render("金", s, 1.0);
    Ink fill = inkOf(*plain, 0xFFCC00);
    ASSERT_TRUE(fill.any());
    // Without an outline no black may appear; otherwise the search for black edge pixels further
    // down would prove nothing.
    EXPECT_FALSE(inkOf(*plain, 0x000000).any());

    s.outline = 2;
    s.outlineColor = 0x000000;
    auto outlined = fonts().render("金", s, 1.0);
    Ink edge = inkOf(*outlined, 0x000000);
    Ink all = inkOf(*outlined);
    ASSERT_TRUE(edge.any());
    EXPECT_TRUE(inkOf(*outlined, 0xFFCC00).any()) << "the text stays on top";
    // An outline of 2 has to reach at least 2 px beyond the plain glyph on the left and on the
    // right.
    EXPECT_LE(all.minX, fill.minX - 2);
    EXPECT_GE(all.maxX, fill.maxX + 2);
    EXPECT_GT(all.count, fill.count);
}

TEST_F(TextLayout, MeasureIsTheFirstLineInStageUnits) {
    TextStyle s = style();
    double one = fonts().measure("あ", s);
    double two = fonts().measure("ああ", s);
    EXPECT_GT(one, 10);
    EXPECT_NEAR(two, 2 * one, 1);
    // The longer second line must not count: the result is the width of the first line, not of the
    // widest.
    EXPECT_NEAR(fonts().measure("ああ\nあああああ", s), two, 0.01);
    EXPECT_EQ(fonts().measure("", s), 0);
    s.size = 48;
    // Twice the size gives about twice the width; the 2 units of room are for rounding.
    EXPECT_NEAR(fonts().measure("ああ", s), 2 * two, 2);
}

TEST_F(TextLayout, UnknownFamilyFallsBackToTheDefault) {
    TextStyle s = style();
    s.font = "No Such Font Family";
    // A family that is not installed must still give visible text, not an error or an empty box.
    EXPECT_TRUE(inkOf(*fonts().render("洞窟", s, 1.0)).any());
}

TEST_F(TextLayout, InstallsItselfAsTheRuntimesLayout) {
    rt::TextLayout& r = rt::installTextRasterizer(runtime);
    EXPECT_EQ(runtime.text(), &r);
    EXPECT_EQ(&rt::installTextRasterizer(runtime), &r) << "made once";
}

// Open descriptors of this process that name `file`.
int handlesTo(const std::string& file) {
    // The links under /proc/self/fd show the resolved path, so the font's path has its own links
    // resolved before the two are compared.
    const auto real = std::filesystem::canonical(file);
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // The error code overload skips a descriptor that cannot be read instead of throwing, so
        // one odd entry does not end the count.
        auto target = std::filesystem::read_symlink(e.path(), ec);
        if (!ec && target == real) ++n;
    }
    return n;
}

// A late game shows texts in some twenty sizes, taking turns: one handle
// on the font file serves them all, and a size comes out the same whatever
// was drawn before it.
TEST_F(TextLayout, OneHandleOnTheFontForEverySize) {
    const std::string file = fonts().defaultFontFile();
    ASSERT_EQ(handlesTo(file), 1) << file;
    const std::string text = "あやしい洞窟:1,234個";
    TextStyle s = style(400, 80);
    s.size = 24;
    auto first = fonts().render(text, s, 1.0);
    std::vector<double> widths;
    // Seventeen sizes, from 8 to 40 in steps of 2. Drawing and measuring take turns, so both have
    // to select their own size on the shared handle.
    for (int size = 8; size <= 40; size += 2) {
        s.size = size;
        fonts().render(text, s, 1.0);
        widths.push_back(fonts().measure(text, s));
    }
    EXPECT_EQ(handlesTo(file), 1);
    EXPECT_LT(widths.front(), widths.back()) << "each size is drawn at its own size";
    s.size = 24;
    auto again = fonts().render(text, s, 1.0);
    ASSERT_EQ(again->width(), first->width());
    // Compared pixel by pixel with the first drawing at 24: a size or other state left over from
    // the loop would show here.
    for (int y = 0; y < first->height(); ++y)
        for (int x = 0; x < first->width(); ++x) ASSERT_EQ(again->pixel(x, y), first->pixel(x, y)) << x << "," << y;
}

// A machine without fonts: fontconfig is pointed at a configuration with no
// font folders, in a fresh process (fontconfig reads it once).
TEST(TextLayoutDeathTest, NoFontAtAllIsAClearError) {
    // In this style the child starts the test program anew and runs this test up to the exit
    // check, so fontconfig has read nothing yet when FONTCONFIG_FILE is set. The variable changes
    // in the child alone and leaves the other tests' fonts as they are.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string dir = ::testing::TempDir();
    const std::string conf = dir + "/urno-no-fonts.conf";
    std::ofstream(conf) << "<?xml version=\"1.0\"?><fontconfig><cachedir>" << dir
                        << "/urno-no-fonts-cache</cachedir></fontconfig>";
    EXPECT_EXIT(
        {
            setenv("FONTCONFIG_FILE", conf.c_str(), 1);
            try {
                rt::Runtime runtime;
                rt::installTextRasterizer(runtime);
            } catch (const std::runtime_error& e) {
                // The parent matches the expected text against the child's stderr, so the message
                // has to be printed there. Code 3 means the error was caught; 0 means that
                // installing went through without one.
                std::fprintf(stderr, "%s\n", e.what());
                std::exit(3);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "fonts-dotgothic16");
    std::error_code ec;
    std::filesystem::remove(conf, ec);
    std::filesystem::remove_all(dir + "/urno-no-fonts-cache", ec);
}

}  // namespace
