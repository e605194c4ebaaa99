#pragma once
#include <cstdint>
#include <vector>

#include "runtime/render/FrameComposer.h"

namespace rt {

// The frame as a page's canvas takes it: opaque RGBA bytes in memory order,
// composed and converted from the renderer's ARGB words only where the
// frame changed. The page then puts only the rectangles that come back.
class CanvasFrame {
public:
    CanvasFrame(int width, int height);

    // The rectangles of `list`'s frame to put again; empty when nothing
    // changed.
    const std::vector<PixelRect>& update(const RenderList& list);

    const uint8_t* rgba() const { return reinterpret_cast<const uint8_t*>(rgba_.data()); }
    int width() const { return composer_.width(); }
    int height() const { return composer_.height(); }

private:
    FrameComposer composer_;
    std::vector<uint32_t> rgba_;  // RGBA bytes, one word a pixel
};

}  // namespace rt
