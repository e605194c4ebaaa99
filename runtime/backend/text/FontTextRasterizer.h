#pragma once
#include <memory>
#include <string>
#include <vector>

#include "runtime/text/TextRasterizer.h"

namespace rt {

// Text drawn with SDL_ttf from fonts found by fontconfig: "DotGothic16"
// (Debian's fonts-dotgothic16) unless the style names another installed
// family; else any font for Japanese; characters the font lacks come from
// a font that has them. Needs no display: only TTF_Init, never SDL's video.
//
// Layout is our own (LineBreaker): explicit newlines, word wrap inside the
// box (style.wordWrap), alignment inside style.width, lines of the font's
// height plus `leading`, all at `pixelScale` pixels per stage unit. Newlines
// break lines whatever style.multiline says: in the runtime the game was
// written for, `multiline` only decides whether typing Enter makes a line. As in the runtime the
// game was written for, text starts 2 units inside the box (the gutter).
// An outline is the text in outlineColor drawn at every offset within the
// thickness, under the text itself. The result is straight alpha.
class FontTextRasterizer : public TextRasterizer {
public:
    // Throws std::runtime_error, with a message saying what to install, when
    // the machine has no usable font at all.
    FontTextRasterizer();
    ~FontTextRasterizer() override;
    FontTextRasterizer(const FontTextRasterizer&) = delete;
    FontTextRasterizer& operator=(const FontTextRasterizer&) = delete;

    std::shared_ptr<PixelBuffer> render(const std::string& utf8, const TextStyle& style, double pixelScale) override;
    double measure(const std::string& utf8, const TextStyle& style) override;

    // A line as laid out, in pixels inside the box: its text, left edge, top
    // and width.
    struct LaidLine {
        std::string text;
        int x = 0, y = 0, width = 0;
    };
    std::vector<LaidLine> layout(const std::string& utf8, const TextStyle& style, double pixelScale);

    // The file drawn for the style's font when nothing more specific is found.
    const std::string& defaultFontFile() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Makes the process's rasterizer (once) and installs it with
// rt::setTextRasterizer. Throws as the constructor does.
FontTextRasterizer& installFontTextRasterizer();

} // namespace rt
