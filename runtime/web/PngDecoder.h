#pragma once
#include <memory>
#include <string_view>

#include "runtime/render/PixelBuffer.h"

namespace rt {

// The runtime's own PNG decoder, for builds where no image library is
// installed (see ImageDecoder.h; a program normally installs one): 8-bit
// grey, grey+alpha, RGB, RGBA and palette images, 1-, 2- and 4-bit palettes
// and greys, no interlacing. Anything else, anything damaged, and pictures past
// `maxPixels` give nothing: the page then shows no picture there.
std::shared_ptr<PixelBuffer> decodePng(std::string_view bytes, size_t maxPixels = 2048 * 2048);

// Inflates a zlib stream (RFC 1950/1951); false on damaged input or when
// the output would pass `limit` bytes.
bool zlibInflate(std::string_view in, std::string& out, size_t limit);

} // namespace rt
