#pragma once
#include <memory>
#include <string>

#include "runtime/display/DisplayObject.h"
#include "runtime/text/TextStyle.h"

namespace rt {

class TextRasterizer;

// A text in a box. Its pixels are made once and remade only when the text,
// the style or the drawing scale changes. It measures and draws with the
// rasterizer it is given (a timeline gives its fields the one its symbols
// carry); with none it measures 0 and draws nothing.
class TextField : public DisplayObject {
public:
    TextField() = default;
    TextField(std::string text, TextStyle style, TextRasterizer* rasterizer = nullptr)
        : style_(std::move(style)), text_(std::move(text)), rasterizer_(rasterizer) {}

    TextRasterizer* rasterizer() const { return rasterizer_; }
    void setRasterizer(TextRasterizer* r) { rasterizer_ = r; }

    const std::string& text() const { return text_; }
    void setText(const std::string& t) { text_ = t; }
    uint32_t textColor() const { return style_.color; }
    void setTextColor(uint32_t rgb) { style_.color = rgb; }
    const TextStyle& style() const { return style_; }
    void setStyle(const TextStyle& s) { style_ = s; }
    TextStyle& mutableStyle() { return style_; }
    double textWidth() const;

    Rect localBounds() const override { return {0, 0, style_.width, style_.height}; }
    void render(RenderContext& ctx, const Transform2& toDevice, float alpha, const ColorTransform& ct) override;
    std::string className() const override { return "TextField"; }

    // How many times the pixels were made (for tests of the cache).
    int renderCount() const { return renders_; }

private:
    TextStyle style_;
    std::string text_;
    TextRasterizer* rasterizer_ = nullptr;
    // Cache key.
    std::string cachedText_;
    TextStyle cachedStyle_;
    double cachedScale_ = 0;
    std::shared_ptr<PixelBuffer> pixels_;
    int renders_ = 0;
};

}  // namespace rt
