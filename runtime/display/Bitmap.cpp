/*
 * Turns a rectangle of a pixel page into a quad of the frame. BitmapData holds the page with the
 * rectangle, scale and origin; Bitmap derives its bounds from them, and render() maps those bounds
 * to the device and queues a quad that points at the page, so no pixels are copied here.
 */
#include "runtime/display/Bitmap.h"

#include <algorithm>

#include "runtime/library/Library.h"

namespace rt {

BitmapData::BitmapData(std::shared_ptr<PixelBuffer> page, int x, int y, int w, int h, double scale, double originX,
                       double originY)
    : page_(std::move(page)), x_(x), y_(y), w_(w), h_(h), scale_(scale), originX_(originX), originY_(originY) {}

std::shared_ptr<BitmapData> BitmapData::solid(int w, int h, uint32_t argb) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    return std::make_shared<BitmapData>(std::make_shared<PixelBuffer>(w, h, argb), 0, 0, w, h, 1.0);
}

std::shared_ptr<BitmapData> BitmapData::fromLibrary(const Library& library, const std::string& name) {
    const PictureDef& d = library.picture(name);
    return std::make_shared<BitmapData>(d.page, d.x, d.y, d.w, d.h, d.scale, d.originX, d.originY);
}

uint32_t BitmapData::pixelAt(int px, int py) const {
    // The check is against the picture's own size, not the page's, so a coordinate past its edge
    // gives 0 instead of a pixel from elsewhere on the page.
    if (!page_ || px < 0 || py < 0 || px >= w_ || py >= h_) return 0;
    return page_->pixel(x_ + px, y_ + py);
}

Rect Bitmap::localBounds() const {
    if (!bitmapData) return {};
    // The origin counts in pixels and is scaled like the size: origin 10 at scale 0.5 puts the
    // left edge at -5.
    return {-bitmapData->originX() * bitmapData->scale(), -bitmapData->originY() * bitmapData->scale(),
            bitmapData->width(), bitmapData->height()};
}

void Bitmap::render(RenderContext& ctx, const Transform2& t, float a, const ColorTransform& ct) {
    if (!bitmapData || !bitmapData->page()) return;
    Rect b = localBounds();
    DrawQuad q;
    q.page = bitmapData->page();
    q.sx = bitmapData->srcX();
    q.sy = bitmapData->srcY();
    q.sw = bitmapData->pixelWidth();
    q.sh = bitmapData->pixelHeight();
    q.dx = b.x * t.sx + t.tx;
    q.dy = b.y * t.sy + t.ty;
    q.dw = b.width * t.sx;
    q.dh = b.height * t.sy;
    // Cull what lies wholly off the screen.
    double l = std::min(q.dx, q.dx + q.dw), r = std::max(q.dx, q.dx + q.dw);
    // A negative scale makes dw or dh negative, so the edges are sorted first: dy 100 with dh -40
    // spans 60 to 100.
    double tp = std::min(q.dy, q.dy + q.dh), bt = std::max(q.dy, q.dy + q.dh);
    if (r <= 0 || bt <= 0 || l >= ctx.clipW || tp >= ctx.clipH) return;
    q.r = ct.r;
    q.g = ct.g;
    q.b = ct.b;
    q.a = ct.a * a;
    ctx.out->quads.push_back(q);
}

}  // namespace rt
