// Which regions of a frame are drawn again: only where quads moved,
// changed, came or went, and the frame drawn region by region is the frame
// drawn whole.
#include "runtime/render/FrameDiff.h"

#include <gtest/gtest.h>
#include "tests/common/CaseName.h"

#include <functional>
#include <random>

#include "runtime/render/AreaScaler.h"
#include "runtime/render/SoftwareRenderer.h"

namespace {

using rt::DrawQuad;
using rt::FrameDiff;
using rt::PixelBuffer;
using rt::PixelRect;
using rt::RenderList;

// The table's points depend on this size: (199, 299) is the last pixel of the frame.
constexpr int kW = 200, kH = 300;

// Leaves the page unset, so the quad is a plain rectangle in the given colour, opaque red by
// default.
DrawQuad fill(double x, double y, double w, double h, uint32_t c = 0xFFFF0000) {
    DrawQuad q;
    q.fill = c, q.dx = x, q.dy = y, q.dw = w, q.dh = h;
    return q;
}

// The table's changes address these quads by index: 0 the backdrop, 1 the sprite, 2 the small
// opaque fill, 3 the half-clear fill. Keep the order when adding one. The sprite holds a pointer
// to the caller's page, which must outlive the list.
RenderList base(const PixelBuffer& page) {
    RenderList l;
    l.clearColor = 0xFF102030;
    l.quads.push_back(fill(0, 0, kW, 100, 0xFF304050));  // a backdrop
    DrawQuad s;
    s.page = &page, s.sw = 8, s.sh = 8, s.dx = 20, s.dy = 20, s.dw = 16, s.dh = 16;
    l.quads.push_back(s);
    l.quads.push_back(fill(150, 250, 10, 10));
    l.quads.push_back(fill(100, 150, 30, 30, 0x80FFFFFF));
    return l;
}

// Rectangles are half open: x1 and y1 lie just outside, as in the pixel loops.
bool covers(const std::vector<PixelRect>& rs, int x, int y) {
    for (const PixelRect& r : rs)
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
    return false;
}

struct DiffCase {
    const char* name;
    // The change gets the page as well as the list, so a case can alter a picture's pixels while
    // its quad stays exactly the same.
    std::function<void(RenderList&, PixelBuffer&)> change;
    std::vector<std::pair<int, int>> mustRedraw;  // points that changed
    // A negative x means there is no such point, as when the clear colour changes and the whole
    // frame is drawn again.
    std::pair<int, int> untouched;                // a point far from any change
};

// name | the change | points that must be redrawn | a point that need not
const DiffCase kDiff[] = {
    {"a sprite moves: its old and new place",
     [](RenderList& l, PixelBuffer&) { l.quads[1].dx = 60; },
     {{21, 21}, {34, 34}, {61, 21}, {74, 34}},
     {150, 200}},
    {"a fill changes colour",
     [](RenderList& l, PixelBuffer&) { l.quads[2].fill = 0xFF00FF00; },
     {{150, 250}, {159, 259}},
     {20, 200}},
    {"a picture's pixels change",
     [](RenderList& l, PixelBuffer& p) { p.mutableData()[0] = 0xFFFFFFFF; },
     {{20, 20}, {35, 35}},
     {150, 200}},
    {"a quad comes in front",
     [](RenderList& l, PixelBuffer&) { l.quads.push_back(fill(5, 200, 20, 20)); },
     {{5, 200}, {24, 219}},
     {150, 60}},
    {"a quad goes", [](RenderList& l, PixelBuffer&) { l.quads.erase(l.quads.begin() + 2); }, {{150, 250}}, {20, 200}},
    {"a quad comes behind the others",
     [](RenderList& l, PixelBuffer&) { l.quads.insert(l.quads.begin(), fill(170, 10, 20, 20)); },
     {{170, 10}, {189, 29}},
     {20, 200}},
    {"fades", [](RenderList& l, PixelBuffer&) { l.quads[3].a = 0.5f; }, {{100, 150}, {129, 179}}, {20, 250}},
    {"two quads swap places in the order",
     [](RenderList& l, PixelBuffer&) { std::swap(l.quads[2], l.quads[3]); },
     {{110, 160}},
     {20, 250}},
    {"the clear colour: everything",
     [](RenderList& l, PixelBuffer&) { l.clearColor = 0xFF000000; },
     {{0, 0}, {199, 299}},
     {-1, -1}},
};

class DiffTest : public ::testing::TestWithParam<DiffCase> {};

TEST_P(DiffTest, RedrawsWhatChangedAndNothingElse) {
    const DiffCase& c = GetParam();
    PixelBuffer page(8, 8, 0xFF00FF00);
    RenderList list = base(page);
    FrameDiff diff;
    auto first = diff.update(list, kW, kH);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], (PixelRect{0, 0, kW, kH})) << "the first frame is whole";
    EXPECT_TRUE(diff.update(list, kW, kH).empty()) << "the same frame again";
    // The frame before, drawn whole, then the change drawn region by region.
    rt::SoftwareRenderer incremental(kW, kH);
    // This renderer keeps the old frame's pixels. A changed spot that the regions miss stays stale
    // and shows up in the count below.
    incremental.draw(list);
    c.change(list, page);
    auto rs = diff.update(list, kW, kH);
    for (auto [x, y] : c.mustRedraw) EXPECT_TRUE(covers(rs, x, y)) << c.name << " at " << x << "," << y;
    if (c.untouched.first >= 0) {
        EXPECT_FALSE(covers(rs, c.untouched.first, c.untouched.second)) << c.name;
    }
    for (const PixelRect& r : rs) incremental.drawRegion(list, r.x0, r.y0, r.x1, r.y1);
    // A fresh renderer has no earlier frame to lean on, so its picture is the reference.
    rt::SoftwareRenderer whole(kW, kH);
    whole.draw(list);
    int differ = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) differ += incremental.target().pixel(x, y) != whole.target().pixel(x, y);
    EXPECT_EQ(differ, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, DiffTest, ::testing::ValuesIn(kDiff), urno_test::CaseName{});

// Many sprites moving at random, some coming and going, over many frames:
// region by region stays the whole frame, and the regions stay few.
TEST(FrameDiff, ManyFramesOfMovingSpritesMatchWholeFrames) {
    // A fixed seed gives the same moves on each run, so a failing frame number can be reproduced.
    std::mt19937 rng(5);
    PixelBuffer page(16, 16);
    uint32_t* p = page.mutableData();
    // Mixes clear, half-clear white and random opaque pixels, so drawing a region twice or over
    // stale pixels alters the result.
    for (int i = 0; i < 256; ++i) p[i] = (i % 5 == 0) ? 0 : (i % 3 == 0 ? 0x80FFFFFFu : 0xFF000000u | rng());
    RenderList list;
    list.clearColor = 0xFF000000;
    for (int i = 0; i < 60; ++i) {
        DrawQuad q;
        q.page = &page, q.sw = 16, q.sh = 16;
        // 16 × 1.1719 is 18.7504, so edges fall between pixels and regions must be rounded
        // outwards far enough. Positions near the right and bottom make some sprites hang over the
        // frame's edge.
        q.dx = rng() % kW, q.dy = rng() % kH, q.dw = 16 * 1.1719, q.dh = 16 * 1.1719;
        // A negative width mirrors the sprite, which then reaches to the left of dx.
        if (i % 4 == 0) q.dw = -q.dw;
        list.quads.push_back(q);
    }
    FrameDiff diff;
    rt::SoftwareRenderer incremental(kW, kH);
    for (int frame = 0; frame < 60; ++frame) {
        for (int k = 0; k < 3; ++k) {
            DrawQuad& q = list.quads[rng() % list.quads.size()];
            // The x step runs from -4.5 to 3.5 and so moves sprites on and off half pixels; the y
            // step is a whole number from -4 to 4.
            q.dx += static_cast<double>(rng() % 9) - 4.5;
            q.dy += static_cast<double>(rng() % 9) - 4;
        }
        // A quad goes on frames 0, 6, 12 and so on, and a copy of the first comes in on frames 3,
        // 9, 15, so the list stays at 59 or 60 quads while the indices of later quads shift.
        if (frame % 6 == 0) list.quads.erase(list.quads.begin() + static_cast<long>(rng() % list.quads.size()));
        if (frame % 6 == 3)
            list.quads.insert(list.quads.begin() + static_cast<long>(rng() % list.quads.size()), list.quads[0]);
        auto rs = diff.update(list, kW, kH);
        EXPECT_LE(rs.size(), FrameDiff::kMaxRects);
        for (const PixelRect& r : rs) incremental.drawRegion(list, r.x0, r.y0, r.x1, r.y1);
        rt::SoftwareRenderer whole(kW, kH);
        whole.draw(list);
        int differ = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) differ += incremental.target().pixel(x, y) != whole.target().pixel(x, y);
        // Stops at the first bad frame, because the incremental picture is never drawn afresh and
        // an error would carry on into later frames.
        ASSERT_EQ(differ, 0) << "frame " << frame;
    }
}

// name | source row | target width | target row
struct AreaCase {
    const char* name;
    std::vector<uint32_t> src;
    int tw;
    std::vector<uint32_t> want;
};

// In the two-thirds case a target pixel covers 1.5 source pixels: one black and half of the blue,
// so 255 × 0.5 / 1.5 = 85, or 0x55. In the one-third case the exact mean is also 85, but 0x56 is
// expected because the weights' rounding goes to the first pixel, here the blue one.
const AreaCase kArea[] = {
    {"halves: blocks of two", {0xFF000000, 0xFF0000FE, 0xFFFFFFFF, 0xFFFFFFFF}, 2, {0xFF00007F, 0xFFFFFFFF}},
    {"two thirds: a middle pixel shared", {0xFF000000, 0xFF0000FF, 0xFF000000}, 2, {0xFF000055, 0xFF000055}},
    {"a third: everything in one (rounding to the first)", {0xFF0000FF, 0xFF000000, 0xFF000000}, 1, {0xFF000056}},
    {"same size: unchanged", {0x80FF0000, 0xFF00FF00}, 2, {0x80FF0000, 0xFF00FF00}},
};

class AreaTest : public ::testing::TestWithParam<AreaCase> {};

TEST_P(AreaTest, AveragesByCover) {
    const AreaCase& c = GetParam();
    const int sw = static_cast<int>(c.src.size());
    // Two equal rows halved to one: the rows' weights are checked too.
    std::vector<uint32_t> two = c.src;
    two.insert(two.end(), c.src.begin(), c.src.end());
    PixelBuffer src(sw, 2, two);
    rt::AreaScaler a;
    a.setup(sw, 2, c.tw, 1);
    std::vector<uint32_t> out(static_cast<size_t>(c.tw));
    // The target rectangle is derived from the full source rectangle, so the whole output row is
    // written.
    a.scale(src, out.data(), c.tw, a.targetOf(PixelRect{0, 0, sw, 2}));
    EXPECT_EQ(out, c.want) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, AreaTest, ::testing::ValuesIn(kArea), urno_test::CaseName{});

}  // namespace
