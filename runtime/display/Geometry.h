/*
 * Small value types for points, boxes, per-axis transforms and color factors, which the display
 * tree combines while measuring, hit testing and drawing.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace rt {

struct Point {
    double x = 0, y = 0;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    // The right and bottom edges are outside, so boxes that touch do not both claim a point on the
    // shared edge.
    bool contains(double px, double py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    Rect united(const Rect& o) const {
        // Lets a default Rect start a union without pulling in the origin.
        if (empty()) return o;
        if (o.empty()) return *this;
        double l = std::min(x, o.x), t = std::min(y, o.y);
        double r = std::max(x + width, o.x + o.width), b = std::max(y + height, o.y + o.height);
        return {l, t, r - l, b - t};
    }
};

// The display list has no rotation, so every transform is a scale and a
// translation per axis: global = local * s + t.
struct Transform2 {
    double sx = 1, sy = 1, tx = 0, ty = 0;
    Point apply(Point p) const { return {p.x * sx + tx, p.y * sy + ty}; }
    // A zero scale has no inverse; that axis yields 0 instead of dividing.
    Point invert(Point p) const { return {sx != 0 ? (p.x - tx) / sx : 0, sy != 0 ? (p.y - ty) / sy : 0}; }
    Transform2 then(const Transform2& outer) const {
        // Applies this transform first: scale 2, offset 3 then scale 10, offset 1 gives scale 20,
        // offset 31.
        return {sx * outer.sx, sy * outer.sy, tx * outer.sx + outer.tx, ty * outer.sy + outer.ty};
    }
    Rect apply(const Rect& r) const {
        Point a = apply(Point{r.x, r.y}), b = apply(Point{r.x + r.width, r.y + r.height});
        // A negative scale swaps the corners: 0 to 10 under scale -1, offset 5 becomes x -5, width
        // 10.
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
    }
};

struct ColorTransform {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const ColorTransform&) const = default;
};

}  // namespace rt
