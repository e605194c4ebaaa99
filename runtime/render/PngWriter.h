#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/render/PixelBuffer.h"

namespace rt {

// How the pixel rows are packed. The default, for screenshots, the asset
// viewer, contact sheets and the stand-in's pictures: each row filtered the
// way that packs best, squeezed by our Deflate. The asset compiler passes
// its own compressor (zlib's best) and unfiltered rows, so the icons it
// makes keep the bytes they have always had.
struct PngPacking {
    bool filterRows = true;
    // Rows in, a zlib stream (RFC 1950) out; empty: our Deflate.
    std::function<std::vector<uint8_t>(const uint8_t*, size_t)> compress;
};

// PNG files of our own making (8-bit RGBA, one IDAT).
// encodePng gives the file's bytes, empty for a buffer without pixels.
std::vector<uint8_t> encodePng(const PixelBuffer& image, const PngPacking& packing = {});
// False when the buffer has no pixels or the file cannot be written.
bool writePng(const std::string& path, const PixelBuffer& image, const PngPacking& packing = {});

}  // namespace rt
