#pragma once
#include <memory>
#include <string>

#include "runtime/display/DisplayObject.h"
#include "runtime/render/PixelBuffer.h"

namespace rt {

class Library;

// A picture: a rectangle of a pixel page, `scale` stage units per pixel.
// Shared between any number of bitmaps.
class BitmapData {
public:
    BitmapData(std::shared_ptr<PixelBuffer> page, int x, int y, int w, int h, double scale = 1, double originX = 0,
               double originY = 0);
    // A solid placeholder picture of w x h stage units.
    static std::shared_ptr<BitmapData> solid(int w, int h, uint32_t argb);
    // A picture of `library`; throws MissingSymbol when the name is unknown.
    static std::shared_ptr<BitmapData> fromLibrary(const Library& library, const std::string& name);

    double width() const { return w_ * scale_; }
    double height() const { return h_ * scale_; }
    int pixelWidth() const { return w_; }
    int pixelHeight() const { return h_; }
    double scale() const { return scale_; }
    double originX() const { return originX_; }
    double originY() const { return originY_; }
    const PixelBuffer* page() const { return page_.get(); }
    int srcX() const { return x_; }
    int srcY() const { return y_; }
    // ARGB of the picture's pixel (px, py), 0 outside.
    uint32_t pixelAt(int px, int py) const;

private:
    std::shared_ptr<PixelBuffer> page_;
    int x_, y_, w_, h_;
    double scale_, originX_, originY_;
};

class Bitmap : public DisplayObject {
public:
    Bitmap() = default;
    explicit Bitmap(std::shared_ptr<BitmapData> data) : bitmapData(std::move(data)) {}
    std::shared_ptr<BitmapData> bitmapData;

    Rect localBounds() const override;
    void render(RenderContext& ctx, const Transform2& toDevice, float alpha, const ColorTransform& ct) override;
    std::string className() const override { return "Bitmap"; }
};

}  // namespace rt
