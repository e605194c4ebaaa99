#pragma once
#include <cstdint>
#include <vector>

#include "runtime/render/PixelBuffer.h"

namespace rt {

// One textured or solid rectangle, in device pixels, in drawing order.
// The display list flattens itself into these; renderers only draw them.
struct DrawQuad {
    const PixelBuffer* page = nullptr;   // null: solid fill with `fill`
    int sx = 0, sy = 0, sw = 0, sh = 0;  // source rectangle in the page, pixels
    double dx = 0, dy = 0;               // destination top-left, device pixels
    double dw = 0, dh = 0;               // destination size; negative mirrors
    float r = 1, g = 1, b = 1, a = 1;    // colour multipliers (a includes alpha)
    uint32_t fill = 0;                   // ARGB, for solid quads
};

struct RenderList {
    std::vector<DrawQuad> quads;
    uint32_t clearColor = 0xFF000000;
    void clear() { quads.clear(); }
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void draw(const RenderList& list) = 0;
};

}  // namespace rt
