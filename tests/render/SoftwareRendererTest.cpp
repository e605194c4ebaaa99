/*
 * Draws small render lists with the software renderer and compares the pixels with tables or with
 * a slow model. The tables cover sampling along an axis, blending and the edges of fills; random
 * quads then combine scaling, mirroring, clipping and tinting. A quad covers a pixel when the
 * pixel's centre lies inside it, and the expected values follow from that. Tests wrapped in
 * forEachLoop repeat their body for several blend loops, chosen through a setting that the
 * renderers share.
 */
#include "runtime/render/SoftwareRenderer.h"

#include <gtest/gtest.h>
#include "tests/common/CaseName.h"

#include <cmath>
#include <random>
#include <string>

namespace {

using rt::DrawQuad;
using rt::PixelBuffer;
using rt::RenderList;
using rt::SoftwareRenderer;

// Tests that set no clear colour but still expect this value rely on it being a render list's
// default.
constexpr uint32_t kBack = 0xFF000000;

// The drawing tests run once per blend loop (the best the CPU has, SSE2,
// plain C++): each must give the same pictures.
template <class F>
void forEachLoop(F body) {
    using S = SoftwareRenderer::Simd;
    // The body runs as a plain function, so a return inside it ends the current loop's run and the
    // next loop still follows.
    for (S simd : {S::Best, S::Sse2, S::Scalar}) {
        SoftwareRenderer::useSimd(simd);
        SCOPED_TRACE(simd == S::Best ? "best loop" : simd == S::Sse2 ? "SSE2 loop" : "scalar loop");
        body();
    }
    // The setting outlives this helper, so it is put back for the tests that follow.
    SoftwareRenderer::useSimd(S::Best);
}

// Source pixels A, B, C, D: distinct opaque colours.
constexpr uint32_t kColours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

char letterOf(uint32_t p) {
    for (int i = 0; i < 4; ++i)
        if (p == kColours[i]) return static_cast<char>('A' + i);
    // A mixed colour becomes a question mark, so a sampler that blends neighbouring source pixels
    // fails the strip comparison.
    return p == kBack ? '.' : '?';
}

// One axis of the quad's geometry, drawn from a 4-pixel strip "ABCD" into a
// strip of 8 target pixels; `vertical` turns both strips upright.
struct AxisCase {
    const char* name;
    int s, sw;         // source range in the strip
    double d, dw;      // destination edge and size (negative mirrors)
    const char* want;  // the target strip: source letters, '.' untouched
};

// name | source start, size | destination start, size | expected strip
const AxisCase kAxisCases[] = {
    {"unscaled", 0, 4, 0, 4, "ABCD...."},
    {"unscaled at half pixel", 0, 4, 0.5, 4, "ABCD...."},
    {"unscaled just past half", 0, 4, 0.6, 4, ".ABCD..."},
    {"unscaled offset", 0, 4, 3, 4, "...ABCD."},
    {"double", 0, 4, 0, 8, "AABBCCDD"},
    {"one and a half", 0, 4, 0, 6, "ABBCDD.."},
    {"one and a quarter", 0, 4, 0, 5, "ABCCD..."},
    {"fractional 1.1719 doubles one pixel", 0, 4, 0, 4.6876, "ABCCD..."},
    {"half", 0, 4, 0, 2, "BD......"},
    {"mirrored", 0, 4, 4, -4, "DCBA...."},
    {"mirrored double", 0, 4, 8, -8, "DDCCBBAA"},
    {"clipped at the low edge", 0, 4, -2, 4, "CD......"},
    {"clipped at the high edge", 0, 4, 6, 4, "......AB"},
    {"mirrored, clipped at the low edge", 0, 4, 2, -4, "BA......"},
    {"mirrored, clipped at the high edge", 0, 4, 10, -4, "......DC"},
    {"entirely past the high edge", 0, 4, 8, 4, "........"},
    {"entirely before the low edge", 0, 4, -4, 4, "........"},
    {"sub-rectangle of the page", 1, 2, 0, 2, "BC......"},
    {"sub-rectangle scaled", 1, 2, 1, 4, ".BBCC..."},
    {"source beyond the page is not drawn", 2, 4, 0, 4, "CD......"},
    {"zero size", 0, 4, 0, 0, "........"},
};

class AxisTest : public ::testing::TestWithParam<std::tuple<AxisCase, bool>> {};

// Target pixel i reads source position (i + 0.5 - d) × sw / dw, rounded down. For "half", pixel 0
// gives 0.5 × 2 = 1, B, and pixel 1 gives 1.5 × 2 = 3, D. Mirroring needs no special case: with d
// 4 and dw -4, pixel 0 gives 3.5, D.
TEST_P(AxisTest, SamplesPixelCentres) {
    const auto& c = std::get<0>(GetParam());
    const bool vertical = std::get<1>(GetParam());
    forEachLoop([&] {
        std::vector<uint32_t> strip(kColours, kColours + 4);
        // The same four pixels form either a row or a column, so both axes are held to one table.
        PixelBuffer page(vertical ? 1 : 4, vertical ? 4 : 1, strip);
        SoftwareRenderer r(vertical ? 1 : 8, vertical ? 8 : 1);
        RenderList list;
        list.clearColor = kBack;
        DrawQuad q;
        q.page = &page;
        if (vertical) {
            q.sx = 0, q.sw = 1, q.dx = 0, q.dw = 1;
            q.sy = c.s, q.sh = c.sw, q.dy = c.d, q.dh = c.dw;
        } else {
            q.sy = 0, q.sh = 1, q.dy = 0, q.dh = 1;
            q.sx = c.s, q.sw = c.sw, q.dx = c.d, q.dw = c.dw;
        }
        list.quads.push_back(q);
        r.draw(list);
        std::string got;
        for (int i = 0; i < 8; ++i) got += letterOf(vertical ? r.target().pixel(0, i) : r.target().pixel(i, 0));
        EXPECT_EQ(got, c.want) << c.name << (vertical ? " (vertical)" : " (horizontal)");
    });
}

INSTANTIATE_TEST_SUITE_P(Table, AxisTest, ::testing::Combine(::testing::ValuesIn(kAxisCases), ::testing::Bool()),
                         urno_test::CaseAndFlagName("horizontal", "vertical"));

// Compares channel by channel, alpha included, because a difference of 1 in the packed value could
// hide a large one in a lower channel.
bool near(uint32_t a, uint32_t b, int tol = 1) {
    for (int s = 0; s < 32; s += 8) {
        int x = static_cast<int>((a >> s) & 255), y = static_cast<int>((b >> s) & 255);
        if (std::abs(x - y) > tol) return false;
    }
    return true;
}

std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

// Colours are straight, not multiplied by alpha, in both the target and the result. Half-clear
// white over half-clear black has alpha 0.502 + 0.502 × 0.498 = 0.752, or 0xC0, and colour 255 ×
// 0.502 / 0.752 = 170, or 0xAA.
struct BlendCase {
    const char* name;
    uint32_t back;     // clear colour of the target
    uint32_t src;      // the source pixel (or the fill colour)
    // Expected to be held to 0 to 1, with NaN counting as 0. The alpha factor multiplies the
    // source's own alpha: 0x80 at 0.5 gives 0x40.
    float r, g, b, a;  // colour multipliers
    uint32_t want;     // result, each channel within 1
};

// name | target before | source | multipliers r g b a | target after
const BlendCase kBlendCases[] = {
    {"opaque replaces", kBack, 0xFF102030, 1, 1, 1, 1, 0xFF102030},
    {"clear leaves the target", 0xFF405060, 0x00FFFFFF, 1, 1, 1, 1, 0xFF405060},
    {"half white over black", kBack, 0x80FFFFFF, 1, 1, 1, 1, 0xFF808080},
    {"half red over blue", 0xFF0000FF, 0x80FF0000, 1, 1, 1, 1, 0xFF80007F},
    {"alpha multiplier halves opaque white", kBack, 0xFFFFFFFF, 1, 1, 1, 0.5f, 0xFF808080},
    {"alpha multiplier and source alpha combine", kBack, 0x80FFFFFF, 1, 1, 1, 0.5f, 0xFF404040},
    {"alpha multiplier zero draws nothing", 0xFF123456, 0xFFFFFFFF, 1, 1, 1, 0, 0xFF123456},
    {"red multiplier", kBack, 0xFFFFFFFF, 0.5f, 1, 1, 1, 0xFF80FFFF},
    {"green and blue off", kBack, 0xFFFFFFFF, 1, 0, 0, 1, 0xFFFF0000},
    {"multipliers above one are clamped", kBack, 0xFF808080, 2, 2, 2, 2, 0xFF808080},
    {"negative multipliers are zero", kBack, 0xFFFFFFFF, -1, 1, 1, 1, 0xFF00FFFF},
    {"NaN multiplier is zero", 0xFF202020, 0xFFFFFFFF, 1, 1, 1, NAN, 0xFF202020},
    {"over a clear target keeps straight colour", 0x00000000, 0x80FF0000, 1, 1, 1, 1, 0x80FF0000},
    {"over a half-clear target", 0x80000000, 0x80FFFFFF, 1, 1, 1, 1, 0xC0AAAAAA},
    {"opaque over a half-clear target", 0x80000000, 0xFF336699, 1, 1, 1, 1, 0xFF336699},
    {"multiplied over a clear target", 0x00000000, 0xFFFFFFFF, 1, 1, 1, 0.5f, 0x80FFFFFF},
};

class BlendTest : public ::testing::TestWithParam<BlendCase> {};

// Widths 1, 4, 9: the single-pixel, whole-block and block-plus-tail paths.
TEST_P(BlendTest, Textured) {
    const BlendCase& c = GetParam();
    forEachLoop([&] {
        // A single source pixel is stretched over the target, so each target pixel must come out
        // the same whatever path drew it.
        PixelBuffer page(1, 1, c.src);
        for (int w : {1, 4, 9}) {
            SoftwareRenderer r(w, 2);
            RenderList list;
            list.clearColor = c.back;
            DrawQuad q;
            q.page = &page;
            q.sw = q.sh = 1;
            q.dw = w;
            q.dh = 2;
            q.r = c.r, q.g = c.g, q.b = c.b, q.a = c.a;
            list.quads.push_back(q);
            r.draw(list);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < w; ++x)
                    EXPECT_TRUE(near(r.target().pixel(x, y), c.want))
                        << c.name << " width " << w << " at " << x << "," << y << ": " << hex(r.target().pixel(x, y))
                        << " want " << hex(c.want);
        }
    });
}

// A fill must blend exactly like a picture of the same colour, so it shares the table with the
// textured test.
TEST_P(BlendTest, Fill) {
    const BlendCase& c = GetParam();
    forEachLoop([&] {
        for (int w : {1, 4, 9}) {
            SoftwareRenderer r(w, 1);
            RenderList list;
            list.clearColor = c.back;
            DrawQuad q;
            q.fill = c.src;
            q.dw = w;
            q.dh = 1;
            q.r = c.r, q.g = c.g, q.b = c.b, q.a = c.a;
            list.quads.push_back(q);
            r.draw(list);
            for (int x = 0; x < w; ++x)
                EXPECT_TRUE(near(r.target().pixel(x, 0), c.want))
                    << c.name << " width " << w << ": " << hex(r.target().pixel(x, 0)) << " want " << hex(c.want);
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Table, BlendTest, ::testing::ValuesIn(kBlendCases), urno_test::CaseName{});

struct FillGeometryCase {
    const char* name;
    // Width and height may be negative; the rectangle then extends to the left of dx or above dy.
    double dx, dy, dw, dh;
    const char* want;  // 4 x 4 target, row by row: '#' filled
};

// name | rectangle x y w h | covered pixels
const FillGeometryCase kFillGeometry[] = {
    {"whole pixels", 1, 1, 2, 2, "....|.##.|.##.|...."},
    {"centres decide", 0.5, 0.6, 1, 1, "....|#...|....|...."},
    {"negative size covers the other side", 3, 3, -2, -2, "....|.##.|.##.|...."},
    {"clipped at every edge", -5, -5, 20, 20, "####|####|####|####"},
    {"left and top outside", -1, -1, 2, 2, "#...|....|....|...."},
    {"right and bottom outside", 3, 3, 4, 4, "....|....|....|...#"},
    {"thinner than a pixel between centres", 1.6, 0, 0.8, 4, "....|....|....|...."},
};

class FillGeometryTest : public ::testing::TestWithParam<FillGeometryCase> {};

// The low edge counts as inside and the high edge as outside. At x 0.5 with width 1, centre 0.5 is
// covered and 1.5 is not; from 1.6 to 2.4 there is no centre at all, so nothing is drawn.
TEST_P(FillGeometryTest, CoversPixelCentres) {
    const FillGeometryCase& c = GetParam();
    SoftwareRenderer r(4, 4);
    RenderList list;
    list.clearColor = kBack;
    DrawQuad q;
    q.fill = 0xFFFFFFFF;
    q.dx = c.dx, q.dy = c.dy, q.dw = c.dw, q.dh = c.dh;
    list.quads.push_back(q);
    r.draw(list);
    std::string got;
    for (int y = 0; y < 4; ++y) {
        if (y) got += '|';
        for (int x = 0; x < 4; ++x) got += r.target().pixel(x, y) == 0xFFFFFFFF ? '#' : '.';
    }
    EXPECT_EQ(got, c.want) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, FillGeometryTest, ::testing::ValuesIn(kFillGeometry), urno_test::CaseName{});

TEST(SoftwareRenderer, LaterQuadsDrawInFront) {
    SoftwareRenderer r(2, 1);
    RenderList list;
    DrawQuad a;
    a.fill = 0xFFFF0000;
    a.dw = 2, a.dh = 1;
    DrawQuad b;
    b.fill = 0xFF00FF00;
    b.dx = 1, b.dw = 1, b.dh = 1;
    // The second quad overlaps just the right pixel, so the left one shows that the first quad was
    // drawn too.
    list.quads = {a, b};
    r.draw(list);
    EXPECT_EQ(r.target().pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(r.target().pixel(1, 0), 0xFF00FF00u);
}

TEST(SoftwareRenderer, EachFrameStartsFromTheClearColour) {
    SoftwareRenderer r(2, 2);
    RenderList list;
    DrawQuad q;
    q.fill = 0xFFFFFFFF;
    q.dw = q.dh = 2;
    list.quads = {q};
    r.draw(list);
    // Taken after the first frame, to be compared once the same renderer has drawn again.
    uint32_t v = r.target().version();
    // With no quads left, a white pixel in the second frame could only be left over from the
    // first.
    list.quads.clear();
    list.clearColor = 0xFF112233;
    r.draw(list);
    EXPECT_EQ(r.target().pixel(1, 1), 0xFF112233u);
    EXPECT_NE(r.target().version(), v) << "caches keyed on version must see the new frame";
}

// Pixel art mixes clear and opaque pixels inside one block of four: the
// block fast paths must not swallow the odd one out.
TEST(SoftwareRenderer, MixedClearAndOpaqueWithinABlock) {
    forEachLoop([&] {
        // By fours: one opaque pixel among clear ones, one half-clear pixel among opaque ones,
        // then four clear ones.
        std::vector<uint32_t> px = {0, 0xFFFF0000, 0, 0, 0xFF00FF00, 0xFF00FF00, 0x80FFFFFF, 0xFF00FF00, 0, 0, 0, 0};
        PixelBuffer page(12, 1, px);
        SoftwareRenderer r(12, 1);
        RenderList list;
        DrawQuad q;
        q.page = &page;
        q.sw = 12, q.sh = 1, q.dw = 12, q.dh = 1;
        list.quads = {q};
        r.draw(list);
        const uint32_t want[12] = {kBack,      0xFFFF0000, kBack, kBack, 0xFF00FF00, 0xFF00FF00,
                                   0xFF808080, 0xFF00FF00, kBack, kBack, kBack,      kBack};
        for (int x = 0; x < 12; ++x) EXPECT_TRUE(near(r.target().pixel(x, 0), want[x])) << x;
    });
}

// Against a per-pixel model written the plain way: for each target pixel
// centre, invert the quad's mapping, sample, blend in floating point.
TEST(SoftwareRenderer, MatchesAPerPixelModelOnRandomQuads) {
    forEachLoop([&] {
        // Seeded inside the body, so each blend loop gets the same pixels and quads.
        std::mt19937 rng(12345);
        auto uni = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
        // Neither side is a multiple of four, so full-width rows end in a part block.
        const int W = 37, H = 29;
        std::vector<uint32_t> src(16 * 16);
        for (auto& p : src) {
            // About a quarter of the pixels are clear, a quarter opaque and the rest of random
            // alpha, so whole-block shortcuts and real blending both occur.
            uint32_t a = std::uniform_int_distribution<uint32_t>(0, 3)(rng);
            uint32_t alpha = a == 0 ? 0 : a == 1 ? 255 : std::uniform_int_distribution<uint32_t>(0, 255)(rng);
            p = alpha << 24 | (rng() & 0xFFFFFF);
        }
        PixelBuffer page(16, 16, src);
        for (int round = 0; round < 300; ++round) {
            SoftwareRenderer r(W, H);
            DrawQuad q;
            q.page = &page;
            // The start is at most 7 and the size at most 8, so the source range ends by 15 and
            // stays inside the 16-pixel page.
            q.sx = static_cast<int>(rng() % 8);
            q.sy = static_cast<int>(rng() % 8);
            q.sw = 1 + static_cast<int>(rng() % 8);
            q.sh = 1 + static_cast<int>(rng() % 8);
            q.dx = uni(-10, 40);
            q.dy = uni(-10, 30);
            // Negative sizes mirror the quad; the division in the model below takes care of the
            // sign.
            q.dw = uni(-30, 30);
            q.dh = uni(-30, 30);
            // The comma puts both assignments under the if: about a third of the quads get a red
            // and an alpha factor together.
            if (rng() % 3 == 0) q.r = static_cast<float>(uni(0, 1)), q.a = static_cast<float>(uni(0, 1));
            RenderList list;
            // An opaque background keeps the result opaque, so the model needs no division by a
            // resulting alpha.
            list.clearColor = 0xFF000000 | (rng() & 0xFFFFFF);
            list.quads = {q};
            r.draw(list);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    // Position within the quad as a fraction from 0 up to 1; outside that range
                    // the pixel keeps the clear colour.
                    double fu = (x + 0.5 - q.dx) / q.dw, fv = (y + 0.5 - q.dy) / q.dh;
                    uint32_t want = list.clearColor;
                    if (fu >= 0 && fu < 1 && fv >= 0 && fv < 1) {
                        int u = q.sx + static_cast<int>(std::floor(fu * q.sw));
                        int v = q.sy + static_cast<int>(std::floor(fv * q.sh));
                        uint32_t s = page.pixel(u, v);
                        double sa = (s >> 24) / 255.0 * q.a;
                        double mul[3] = {q.r, q.g, q.b};
                        want = 0xFF000000;
                        for (int k = 0; k < 3; ++k) {
                            // Shifts of 16, 8 and 0 pick red, green and blue, in the same order as
                            // the factors in mul.
                            int sh = 16 - 8 * k;
                            double sc = ((s >> sh) & 255) * mul[k], dc = (list.clearColor >> sh) & 255;
                            want |= static_cast<uint32_t>(std::lround(sc * sa + dc * (1 - sa))) << sh;
                        }
                    }
                    uint32_t got = r.target().pixel(x, y);
                    // Pixel centres that fall exactly on a quad edge may go either way
                    // between the model's division and the renderer's multiply.
                    if (!near(got, want, 2)) {
                        // Distance from the pixel centre to the nearer of the quad's two edges on
                        // this axis, whichever way the quad is mirrored.
                        double ex = std::min(std::fabs(x + 0.5 - q.dx), std::fabs(x + 0.5 - q.dx - q.dw));
                        double ey = std::min(std::fabs(y + 0.5 - q.dy), std::fabs(y + 0.5 - q.dy - q.dh));
                        if (ex < 1e-9 || ey < 1e-9) continue;
                        ADD_FAILURE() << "round " << round << " at " << x << "," << y << ": " << hex(got) << " want "
                                      << hex(want);
                        // One mismatch is enough: this ends the current blend loop's run and
                        // avoids a failure for each wrong pixel.
                        return;
                    }
                }
        }
    });
}

}  // namespace
