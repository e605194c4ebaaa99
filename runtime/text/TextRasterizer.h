#pragma once
#include <memory>
#include <string>

#include "runtime/render/PixelBuffer.h"
#include "runtime/text/TextStyle.h"

namespace rt {

// Turns a text into pixels. The result covers the field's box
// (style.width x style.height stage units) at `pixelScale` pixels per unit,
// with the text laid out inside it (alignment, line breaks, wrapping).
class TextRasterizer {
public:
    virtual ~TextRasterizer() = default;
    virtual std::shared_ptr<PixelBuffer> render(const std::string& utf8, const TextStyle& style, double pixelScale) = 0;
    // Width in stage units of the first line as laid out (for textWidth).
    virtual double measure(const std::string& utf8, const TextStyle& style) = 0;
};

}  // namespace rt
