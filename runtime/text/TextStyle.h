#pragma once
#include <cstdint>
#include <string>

namespace rt {

// Stage units between a field's box and its text, on every side: text
// starts this far inside the box, as in the runtime the game was written for.
constexpr double kTextGutter = 2;

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    std::string font = "DotGothic16";
    double size = 24;           // stage units
    uint32_t color = 0xFFFFFF;  // RGB
    TextAlign align = TextAlign::Left;
    bool multiline = false;
    bool wordWrap = false;
    double width = 200;  // the field's box, stage units
    double height = 32;
    double leading = 0;  // extra space between lines, stage units
    int outline = 0;     // outline thickness in stage units (0: none)
    uint32_t outlineColor = 0x000000;

    bool operator==(const TextStyle&) const = default;
};

}  // namespace rt
