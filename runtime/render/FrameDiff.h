#pragma once
#include <cstdint>
#include <vector>

#include "runtime/render/RenderList.h"

namespace rt {

// A rectangle of device pixels, [x0, x1) x [y0, y1).
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    bool operator==(const PixelRect&) const = default;
};

// Which pixels of a frame can differ from the frame before: each frame's
// list is compared with the last one, quad by quad (picture, its version,
// geometry, colour), in drawing order. A quad that moved, changed, came or
// went marks its old and its new place; quads that stay alike and keep their
// order leave their pixels alone. An idle game repeats most of its frame,
// so the window redraws, uploads and shows only what moved.
class FrameDiff {
public:
    // At most this many rectangles come back; more are merged.
    static constexpr size_t kMaxRects = 8;

    // The regions to draw again for `list` on a W x H screen; empty when
    // the frame is the same as the last one. The first frame (and the one
    // after invalidate or a change of size) is the whole screen.
    std::vector<PixelRect> update(const RenderList& list, int width, int height);
    void invalidate() { valid_ = false; }

private:
    struct Key {
        uint64_t page = 0;  // 0: solid fill
        uint32_t version = 0, fill = 0;
        int sx = 0, sy = 0, sw = 0, sh = 0;
        double dx = 0, dy = 0, dw = 0, dh = 0;
        float r = 1, g = 1, b = 1, a = 1;
        PixelRect bounds;
        bool operator==(const Key& o) const;
    };
    Key keyOf(const DrawQuad& q) const;
    void mark(const PixelRect& r);

    std::vector<Key> prev_, cur_;
    std::vector<PixelRect> rects_;
    uint32_t clear_ = 0;
    int w_ = 0, h_ = 0;
    bool valid_ = false;
};

}  // namespace rt
