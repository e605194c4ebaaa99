/*
 * Draws a text as one quad over a cached pixel buffer. The buffer is made at the vertical device
 * scale, then stretched over the style's box, so moving the field reuses it.
 */
#include "runtime/display/TextField.h"

#include <cmath>

#include "runtime/text/TextRasterizer.h"

namespace rt {

double TextField::textWidth() const {
    return rasterizer_ ? rasterizer_->measure(text_, style_) : 0;
}

void TextField::render(RenderContext& ctx, const Transform2& t, float a, const ColorTransform& ct) {
    if (text_.empty()) return;
    Rect d = t.apply(localBounds());
    if (d.x + d.width <= 0 || d.y + d.height <= 0 || d.x >= ctx.clipW || d.y >= ctx.clipH) return;
    TextRasterizer* r = rasterizer_;
    if (!r) return;
    // Draw at the device's resolution so text stays sharp on big screens.
    double scale = std::abs(t.sy);
    if (scale <= 0) return;
    // The tolerance keeps rounding noise in the scale from remaking the pixels. A null result is
    // retried on the next render.
    if (!pixels_ || cachedText_ != text_ || !(cachedStyle_ == style_) || std::abs(cachedScale_ - scale) > 1e-6) {
        pixels_ = r->render(text_, style_, scale);
        cachedText_ = text_;
        cachedStyle_ = style_;
        cachedScale_ = scale;
        ++renders_;
    }
    if (!pixels_ || pixels_->width() == 0 || pixels_->height() == 0) return;
    DrawQuad q;
    // The quad holds a raw pointer: this buffer must outlive the render list's use of it.
    q.page = pixels_.get();
    q.sw = pixels_->width();
    q.sh = pixels_->height();
    Rect b = localBounds();
    q.dx = b.x * t.sx + t.tx;
    q.dy = b.y * t.sy + t.ty;
    q.dw = b.width * t.sx;
    q.dh = b.height * t.sy;
    q.r = ct.r;
    q.g = ct.g;
    q.b = ct.b;
    q.a = ct.a * a;
    ctx.out->quads.push_back(q);
}

}  // namespace rt
