#pragma once
#include <memory>
#include <string>
#include <vector>

#include "runtime/render/PixelBuffer.h"

namespace rt {
class Runtime;
}

namespace urno {

// The asset viewer: one symbol at one frame, drawn as the game would draw
// it. With a screen size the symbol stands at the stage origin of a phone
// of that size (for screen layouts); without, the picture is cropped to the
// symbol's bounds at one pixel per stage unit.
std::shared_ptr<rt::PixelBuffer> renderSymbol(rt::Runtime& runtime, const std::string& symbol, int frame,
                                              int screenW = 0, int screenH = 0,
                                              const std::vector<std::string>& hide = {});

// Every picture and clip of the library in a labelled grid.
std::shared_ptr<rt::PixelBuffer> renderContactSheet(rt::Runtime& runtime);

}  // namespace urno
