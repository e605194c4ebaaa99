/*
 * Keeps a growing list of coloured rectangles in local coordinates, which bounds, hit tests and
 * drawing walk afresh on each call.
 */
#pragma once
#include <vector>

#include "runtime/display/DisplayObject.h"

namespace rt {

// Solid rectangles: bands, masks, dimmers, simple panels.
class Shape : public DisplayObject {
public:
    struct Fill {
        Rect rect;
        uint32_t argb;
    };
    Shape() = default;
    Shape(double w, double h, uint32_t argb) { fillRect(0, 0, w, h, argb); }
    // Appends and never replaces, so redrawing at another size needs clear() first, or the old
    // rectangle stays and still takes hits.
    void fillRect(double x, double y, double w, double h, uint32_t argb) { fills_.push_back({{x, y, w, h}, argb}); }
    void clear() { fills_.clear(); }
    const std::vector<Fill>& fills() const { return fills_; }

    Rect localBounds() const override;
    bool hitLocal(double lx, double ly) const override;
    void render(RenderContext& ctx, const Transform2& toDevice, float alpha, const ColorTransform& ct) override;
    std::string className() const override { return "Shape"; }

private:
    std::vector<Fill> fills_;
};

}  // namespace rt
