#include "runtime/render/FrameDiff.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rt {

namespace {

// Rectangles closer than this are drawn as one: each region costs a pass
// over the whole list and an upload of its own.
constexpr int kNear = 16;
// How far ahead the comparison looks for a quad that an insertion or a
// removal pushed along.
constexpr size_t kLookAhead = 48;

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool near(const PixelRect& a, const PixelRect& b) {
    return a.x0 <= b.x1 + kNear && b.x0 <= a.x1 + kNear && a.y0 <= b.y1 + kNear && b.y0 <= a.y1 + kNear;
}

// The pixels whose centres a span from d to d + size can cover, one more on
// each side against rounding.
bool span(double d, double size, int limit, int& lo, int& hi) {
    if (!std::isfinite(d) || !std::isfinite(size) || size == 0) return false;
    double e0 = std::min(d, d + size), e1 = std::max(d, d + size);
    double b = std::ceil(e0 - 0.5) - 1, e = std::ceil(e1 - 0.5) + 1;
    b = std::max(b, 0.0);
    e = std::min(e, static_cast<double>(limit));
    if (!(b < e)) return false;
    lo = static_cast<int>(b);
    hi = static_cast<int>(e);
    return true;
}

}  // namespace

bool FrameDiff::Key::operator==(const Key& o) const {
    return page == o.page && version == o.version && fill == o.fill && sx == o.sx && sy == o.sy && sw == o.sw &&
           sh == o.sh && dx == o.dx && dy == o.dy && dw == o.dw && dh == o.dh && r == o.r && g == o.g && b == o.b &&
           a == o.a;
}

FrameDiff::Key FrameDiff::keyOf(const DrawQuad& q) const {
    Key k;
    if (q.page) {
        k.page = q.page->id();
        k.version = q.page->version();
    } else {
        k.fill = q.fill;
    }
    k.sx = q.sx, k.sy = q.sy, k.sw = q.sw, k.sh = q.sh;
    k.dx = q.dx, k.dy = q.dy, k.dw = q.dw, k.dh = q.dh;
    k.r = q.r, k.g = q.g, k.b = q.b, k.a = q.a;
    PixelRect& r = k.bounds;
    if (!span(q.dx, q.dw, w_, r.x0, r.x1) || !span(q.dy, q.dh, h_, r.y0, r.y1)) r = PixelRect{};
    return k;
}

void FrameDiff::mark(const PixelRect& r) {
    if (r.empty()) return;
    PixelRect m = r;
    // Swallow every region this one touches, until none is left near it.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < rects_.size(); ++i)
            if (near(rects_[i], m)) {
                m = unite(m, rects_[i]);
                rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
    }
    rects_.push_back(m);
    while (rects_.size() > kMaxRects) {
        // Join the two whose union adds the least area.
        size_t bi = 0, bj = 1;
        long long best = std::numeric_limits<long long>::max();
        for (size_t i = 0; i < rects_.size(); ++i)
            for (size_t j = i + 1; j < rects_.size(); ++j) {
                long long grow = unite(rects_[i], rects_[j]).area() - rects_[i].area() - rects_[j].area();
                if (grow < best) best = grow, bi = i, bj = j;
            }
        PixelRect u = unite(rects_[bi], rects_[bj]);
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bj));
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bi));
        mark(u);
    }
}

std::vector<PixelRect> FrameDiff::update(const RenderList& list, int width, int height) {
    rects_.clear();
    const bool whole = !valid_ || width != w_ || height != h_ || list.clearColor != clear_;
    w_ = width;
    h_ = height;
    clear_ = list.clearColor;
    valid_ = true;
    cur_.clear();
    cur_.reserve(list.quads.size());
    for (const DrawQuad& q : list.quads) cur_.push_back(keyOf(q));
    if (whole) {
        prev_.swap(cur_);
        if (width <= 0 || height <= 0) return {};
        return {PixelRect{0, 0, width, height}};
    }
    // Walk both lists in step. On a mismatch, a quad found a little further
    // on in the other list means the ones before it came or went; otherwise
    // the two quads are one that changed in place.
    size_t i = 0, j = 0;
    while (i < prev_.size() && j < cur_.size()) {
        if (prev_[i] == cur_[j]) {
            ++i, ++j;
            continue;
        }
        size_t inCur = 0, inPrev = 0;
        for (size_t k = 1; k <= kLookAhead && !inCur && j + k < cur_.size(); ++k)
            if (cur_[j + k] == prev_[i]) inCur = k;
        for (size_t k = 1; k <= kLookAhead && !inPrev && i + k < prev_.size(); ++k)
            if (prev_[i + k] == cur_[j]) inPrev = k;
        if (inCur && (!inPrev || inCur <= inPrev)) {
            for (size_t k = 0; k < inCur; ++k) mark(cur_[j + k].bounds);  // new quads
            j += inCur;
        } else if (inPrev) {
            for (size_t k = 0; k < inPrev; ++k) mark(prev_[i + k].bounds);  // gone
            i += inPrev;
        } else {
            mark(prev_[i].bounds);
            mark(cur_[j].bounds);
            ++i, ++j;
        }
    }
    for (; i < prev_.size(); ++i) mark(prev_[i].bounds);
    for (; j < cur_.size(); ++j) mark(cur_[j].bounds);
    prev_.swap(cur_);
    // Most of the screen: one pass over all of it is cheaper than many.
    long long area = 0;
    for (const PixelRect& r : rects_) area += r.area();
    if (area * 10 > static_cast<long long>(width) * height * 6) return {PixelRect{0, 0, width, height}};
    return rects_;
}

}  // namespace rt
