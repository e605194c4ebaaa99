#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/render/PixelBuffer.h"
#include "runtime/text/TextStyle.h"

namespace rt {

// The pixel rounding of stage lengths, and the step from a text's coverage
// to the field's pixels (outline under the text, straight alpha).

// Stage units at `scale`, rounded, at least `minimum`.
int textPixels(double units, double scale, int minimum);

// `fill` is the text's coverage, 0..255, boxW x boxH.
std::shared_ptr<PixelBuffer> composeTextCoverage(const std::vector<uint8_t>& fill, int boxW, int boxH,
                                                 const TextStyle& style, double pixelScale);

}  // namespace rt
