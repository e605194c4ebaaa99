/*
 * Bounds, hit tests and drawing all read the same list of filled rectangles, and drawing emits one
 * device-space quad per visible rectangle, in list order.
 */
#include "runtime/display/Shape.h"

namespace rt {

Rect Shape::localBounds() const {
    Rect r;
    for (auto& f : fills_) r = r.united(f.rect);
    return r;
}

bool Shape::hitLocal(double lx, double ly) const {
    for (auto& f : fills_)
        if (f.rect.contains(lx, ly)) return true;
    return false;
}

void Shape::render(RenderContext& ctx, const Transform2& t, float a, const ColorTransform& ct) {
    for (auto& f : fills_) {
        Rect d = t.apply(f.rect);
        // A rectangle that merely meets an edge is dropped too: at d.x == clipW none of it would
        // show.
        if (d.x + d.width <= 0 || d.y + d.height <= 0 || d.x >= ctx.clipW || d.y >= ctx.clipH) continue;
        DrawQuad q;
        q.dx = d.x;
        q.dy = d.y;
        q.dw = d.width;
        q.dh = d.height;
        q.fill = f.argb;
        q.r = ct.r;
        q.g = ct.g;
        q.b = ct.b;
        q.a = ct.a * a;
        ctx.out->quads.push_back(q);
    }
}

}  // namespace rt
