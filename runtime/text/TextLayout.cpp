/*
 * Lays a text out in a field's box and draws it, with a backend supplying the fonts. layout and
 * render both decode the UTF-8, have the fonts set it at the rounded pixel size and let place turn
 * the broken lines into positions; layout then returns the lines as text, while render draws them
 * into a coverage map that composeTextCoverage colours. measure is the width of the first line
 * that layout gives.
 */
#include "runtime/text/TextLayout.h"

#include <climits>

#include "runtime/app/Runtime.h"
#include "runtime/text/LineBreaker.h"
#include "runtime/text/TextCoverage.h"

namespace rt {

void Runtime::setText(std::shared_ptr<TextLayout> layout) {
    text_ = std::move(layout);
    // A plain pointer to what text_ owns, so the two have to be replaced together.
    rasterizer_ = text_.get();
}

TextLayout::TextLayout(std::unique_ptr<TextFonts> fonts) : fonts_(std::move(fonts)) {}

std::vector<TextLayout::Placed> TextLayout::place(TextRuns& runs, const std::u32string& text, const TextStyle& style,
                                                  double scale, int boxW) {
    const int gutter = textPixels(kTextGutter, scale, 0);
    // This is negative for a box narrower than its two gutters; breakLines then still puts at
    // least one character on each wrapped line.
    const int avail = boxW - 2 * gutter;
    auto lines = LineBreaker::breakLines(text, style.wordWrap, avail,
                                         [&](size_t b, size_t e) { return static_cast<double>(runs.width(b, e)); });
    // The very low minimum lets a negative leading through, which draws the lines closer together.
    const int lineHeight = runs.lineHeight() + textPixels(style.leading, scale, INT32_MIN);
    std::vector<Placed> out;
    int y = gutter;
    for (const auto& l : lines) {
        int w = runs.width(l.begin, l.end);
        int x = gutter;
        if (style.align == TextAlign::Center)
            x = gutter + (avail - w) / 2;
        else if (style.align == TextAlign::Right)
            x = boxW - gutter - w;
        out.push_back({l.begin, l.end, x, y, w});
        y += lineHeight;
    }
    return out;
}

std::vector<TextLayout::LaidLine> TextLayout::layout(const std::string& utf8, const TextStyle& style,
                                                     double pixelScale) {
    const int px = textPixels(style.size, pixelScale, 1);
    const int boxW = textPixels(style.width, pixelScale, 1);
    // Declared before runs, which refers to it, so that it is destroyed after them.
    const std::u32string text = LineBreaker::decode(utf8);
    auto runs = fonts_->set(text, style, px);
    std::vector<LaidLine> out;
    for (const auto& p : place(*runs, text, style, pixelScale, boxW))
        out.push_back({LineBreaker::encode(text, p.begin, p.end), p.x, p.y, p.width});
    return out;
}

double TextLayout::measure(const std::string& utf8, const TextStyle& style) {
    // At scale 1 a pixel is a stage unit, so the width needs no conversion.
    auto lines = layout(utf8, style, 1.0);
    return lines.empty() ? 0.0 : lines.front().width;
}

std::shared_ptr<PixelBuffer> TextLayout::render(const std::string& utf8, const TextStyle& style, double pixelScale) {
    const int boxW = textPixels(style.width, pixelScale, 1);
    const int boxH = textPixels(style.height, pixelScale, 1);
    // An empty text needs no fonts: the answer is a transparent buffer of the box's size.
    if (utf8.empty()) return std::make_shared<PixelBuffer>(boxW, boxH, 0);

    const int px = textPixels(style.size, pixelScale, 1);
    const std::u32string text = LineBreaker::decode(utf8);
    auto runs = fonts_->set(text, style, px);
    std::vector<TextRuns::Run> lines;
    for (const auto& p : place(*runs, text, style, pixelScale, boxW)) lines.push_back({p.begin, p.end, p.x, p.y});
    // One byte for each pixel, row by row; composeTextCoverage relies on this exact size.
    std::vector<uint8_t> fill(static_cast<size_t>(boxW) * static_cast<size_t>(boxH), 0);
    runs->draw(lines, boxW, boxH, fill);
    return composeTextCoverage(fill, boxW, boxH, style, pixelScale);
}

}  // namespace rt
