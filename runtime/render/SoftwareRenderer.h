#pragma once
#include <cstdint>
#include <vector>

#include "runtime/render/PixelBuffer.h"
#include "runtime/render/RenderList.h"

namespace rt {

// Draws a RenderList into an owned W x H ARGB framebuffer, on the CPU.
// Used by the headless backend, the asset viewer and screenshots, so it has
// to match what the GPU path shows: nearest-neighbour sampling at pixel
// centres (pixel art stays crisp at 1.1719x), straight-alpha source-over.
//
// Geometry: a quad covers the device pixels whose centres lie between dx and
// dx + dw (and dy, dy + dh); a negative size mirrors, so the source's first
// column always lands at the dx edge. Colour multipliers are clamped to 0..1
// (r, g, b scale colour, a scales alpha), the same as SDL's colour mod.
class SoftwareRenderer : public Renderer {
public:
    SoftwareRenderer(int width, int height);

    // One frame: clear to list.clearColor, then every quad in order.
    void draw(const RenderList& list) override;
    void clear(uint32_t argb);
    void drawQuad(const DrawQuad& q);
    // Draws the frame again inside [x0, x1) x [y0, y1) only, leaving the
    // rest of the target as it is: the pixels come out exactly as draw()
    // would make them there.
    void drawRegion(const RenderList& list, int x0, int y0, int x1, int y1);
    // Limits drawQuad to a rectangle of the target (clamped to it).
    void setClip(int x0, int y0, int x1, int y1);
    void resetClip();

    // Which blend loops run: the best the CPU has (AVX2 or SSE2), or a
    // slower one, so tests and benchmarks can check each against the others.
    enum class Simd { Best, Sse2, Scalar };
    static void useSimd(Simd simd);

    int width() const { return target_.width(); }
    int height() const { return target_.height(); }
    const PixelBuffer& target() const { return target_; }
    const uint32_t* pixels() const { return target_.data(); }

private:
    void drawTextured(const DrawQuad& q, uint32_t* px);
    void drawFill(const DrawQuad& q, uint32_t* px);

    PixelBuffer target_;
    bool opaque_ = false;  // every target pixel has alpha 255: the fast blend applies
    int clipX0_ = 0, clipY0_ = 0, clipX1_ = 0, clipY1_ = 0;
    std::vector<int> cols_;      // source column per covered destination column
    std::vector<uint32_t> row_;  // the colour of a translucent fill, one row long
};

}  // namespace rt
