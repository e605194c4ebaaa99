/*
 * Writes an ARGB pixel buffer to a PNG file through rt::writePng, with row filtering off and zlib
 * at level 9 as the packer.
 */
#include "tools/assetc/Png.h"

#include <stdexcept>

#include <zlib.h>

#include "runtime/render/PngWriter.h"

namespace assetc {

void writePng(const std::string& path, int w, int h, const std::vector<uint32_t>& argb) {
    rt::PngPacking packing;
    packing.filterRows = false;
    packing.compress = [](const uint8_t* raw, size_t n) {
        // compressBound gives the worst-case size; compress2 then sets zlen to the bytes really
        // used.
        uLongf zlen = compressBound(static_cast<uLong>(n));
        std::vector<uint8_t> z(zlen);
        if (compress2(z.data(), &zlen, raw, static_cast<uLong>(n), 9) != Z_OK)
            throw std::runtime_error("png: compression failed");
        z.resize(zlen);
        return z;
    };
    if (!rt::writePng(path, rt::PixelBuffer(w, h, argb), packing)) throw std::runtime_error(path + ": cannot write");
}

}  // namespace assetc
