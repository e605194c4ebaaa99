#pragma once
#include <memory>
#include <string>

#include "runtime/display/TextField.h"
#include "runtime/text/TextStyle.h"

namespace urno {

// Numbers outgrow the boxes the layout gives them: prices reach
// 40,000,000,000,000,000,000 G and the balance the largest double. A number
// written with fitText always shows whole: when it is wider than its box it
// is drawn smaller, just enough to fit (as a phone runtime's auto-size
// does), and at the layout's size again once it is short enough. Digits are
// never cut. The field is measured with its own rasterizer.
void fitText(const std::shared_ptr<rt::TextField>& field, const std::string& text);

// The largest whole size, at most `style.size`, at which `text` measured by
// `r` lies inside the box of `style` with room for its outline at any drawing
// scale. Without a text rasterizer (tests of logic only), `style.size`.
double sizeToFit(rt::TextRasterizer* r, const std::string& text, const rt::TextStyle& style);

}  // namespace urno
