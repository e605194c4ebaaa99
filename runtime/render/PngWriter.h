#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/render/PixelBuffer.h"

namespace rt {

// PNG files of our own making (8-bit RGBA, one IDAT, our Deflate): for
// screenshots, the asset viewer and contact sheets.
// encodePng gives the file's bytes, empty for a buffer without pixels.
std::vector<uint8_t> encodePng(const PixelBuffer& image);
// False when the buffer has no pixels or the file cannot be written.
bool writePng(const std::string& path, const PixelBuffer& image);

} // namespace rt
