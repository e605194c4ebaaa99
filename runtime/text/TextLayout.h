#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/text/TextRasterizer.h"

namespace rt {

class Runtime;

// A text set in one style at one pixel size by a backend's fonts: what the
// layout asks of a font engine. Positions are code points of the text given
// to TextFonts::set, which outlives this object.
class TextRuns {
public:
    virtual ~TextRuns() = default;
    // Pixels from one line's top to the next's, before leading.
    virtual int lineHeight() = 0;
    // Width in pixels of code points [begin, end) set on one line.
    virtual int width(size_t begin, size_t end) = 0;

    // A stretch of the text with the top-left of its line box at (x, y).
    struct Run {
        size_t begin = 0, end = 0;
        int x = 0, y = 0;
    };
    // Draws the runs into `coverage` (boxW x boxH, 0..255), clipped to it.
    virtual void draw(const std::vector<Run>& runs, int boxW, int boxH, std::vector<uint8_t>& coverage) = 0;
};

// A backend's font engine (fontconfig + SDL_ttf on the desktop, the canvas in
// the browser).
class TextFonts {
public:
    virtual ~TextFonts() = default;
    virtual std::unique_ptr<TextRuns> set(const std::u32string& text, const TextStyle& style, int px) = 0;
    // The file drawn for the style's font when nothing more specific is found.
    virtual const std::string& defaultFontFile() const = 0;
};

// Text laid out by our own rules over a backend's fonts (LineBreaker):
// explicit newlines, word wrap inside the box (style.wordWrap), alignment
// inside style.width, lines of the font's height plus `leading`, all at
// `pixelScale` pixels per stage unit, starting kTextGutter inside the box.
// Newlines break lines whatever style.multiline says: in the runtime the
// game was written for, `multiline` only decides whether typing Enter makes
// a line. An outline is the text in outlineColor drawn at every offset
// within the thickness, under the text itself. The result is straight alpha.
class TextLayout : public TextRasterizer {
public:
    explicit TextLayout(std::unique_ptr<TextFonts> fonts);

    std::shared_ptr<PixelBuffer> render(const std::string& utf8, const TextStyle& style, double pixelScale) override;
    double measure(const std::string& utf8, const TextStyle& style) override;

    // A line as laid out, in pixels inside the box: its text, left edge, top
    // and width.
    struct LaidLine {
        std::string text;
        int x = 0, y = 0, width = 0;
    };
    std::vector<LaidLine> layout(const std::string& utf8, const TextStyle& style, double pixelScale);

    const std::string& defaultFontFile() const { return fonts_->defaultFontFile(); }

private:
    struct Placed {
        size_t begin, end;
        int x, y, width;
    };
    static std::vector<Placed> place(TextRuns& runs, const std::u32string& text, const TextStyle& style, double scale,
                                     int boxW);

    std::unique_ptr<TextFonts> fonts_;
};

// Makes the runtime's text layout over the fonts of the text backend this
// program is linked with and hands it to the runtime (`runtime.text()`); a
// runtime that has one keeps it. Throws std::runtime_error, naming what to
// install, when no font is usable.
TextLayout& installTextRasterizer(Runtime& runtime);

}  // namespace rt
