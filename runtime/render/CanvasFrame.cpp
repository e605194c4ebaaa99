/*
 * Keeps a converted copy of the composed frame up to date. Each update() composes first, then
 * converts just the rectangles the composer reports; pixels outside them keep their earlier
 * conversion. The returned reference is the composer's own list, which the next update()
 * overwrites.
 */
#include "runtime/render/CanvasFrame.h"

#include <bit>

namespace rt {

static_assert(std::endian::native == std::endian::little, "RGBA bytes are written as little-endian words");

CanvasFrame::CanvasFrame(int width, int height)
    : composer_(width, height), rgba_(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

const std::vector<PixelRect>& CanvasFrame::update(const RenderList& list) {
    const std::vector<PixelRect>& regions = composer_.compose(list);
    const uint32_t* src = composer_.frame().data();
    const size_t w = static_cast<size_t>(width());
    for (const PixelRect& r : regions)
        for (int y = r.y0; y < r.y1; ++y) {
            const size_t row = static_cast<size_t>(y) * w;
            for (int x = r.x0; x < r.x1; ++x) {
                // ARGB words to RGBA bytes (little-endian: ABGR words), opaque.
                uint32_t p = src[row + static_cast<size_t>(x)];
                // Red and blue change places while green stays: 0xFF112233 becomes 0xFF332211,
                // stored as bytes 11 22 33 FF.
                rgba_[row + static_cast<size_t>(x)] =
                    0xFF000000u | (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
            }
        }
    return regions;
}

}  // namespace rt
