/*
 * Builds a whole PNG in memory (signature, header, deflated rows, end marker) and opens the target
 * only afterwards, so a compression failure leaves an existing file untouched.
 */
#include "tools/assetc/Png.h"

#include <fstream>
#include <stdexcept>

#include <zlib.h>

namespace assetc {
namespace {

// PNG integers are big-endian; shifting gives that order on any host, so 1024 becomes 00 00 04 00.
void be32(std::vector<unsigned char>& v, uint32_t x) {
    v.push_back(static_cast<unsigned char>(x >> 24));
    v.push_back(static_cast<unsigned char>(x >> 16));
    v.push_back(static_cast<unsigned char>(x >> 8));
    v.push_back(static_cast<unsigned char>(x));
}

void chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    be32(out, static_cast<uint32_t>(data.size()));
    // The CRC covers type and data but not the length, hence the joined buffer.
    std::vector<unsigned char> td(type, type + 4);
    td.insert(td.end(), data.begin(), data.end());
    out.insert(out.end(), td.begin(), td.end());
    be32(out, static_cast<uint32_t>(crc32(0, td.data(), static_cast<uInt>(td.size()))));
}

}  // namespace

void writePng(const std::string& path, int w, int h, const std::vector<uint32_t>& argb) {
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<size_t>(w * 4 + 1) * h);
    for (int y = 0; y < h; ++y) {
        // Filter type 0 leaves the row's bytes unmodified; it is the + 1 in the reserve.
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            uint32_t p = argb[static_cast<size_t>(y) * w + x];
            // Alpha moves from first to last: 0x80FF0000 is stored as FF 00 00 80.
            raw.push_back(static_cast<unsigned char>(p >> 16));
            raw.push_back(static_cast<unsigned char>(p >> 8));
            raw.push_back(static_cast<unsigned char>(p));
            raw.push_back(static_cast<unsigned char>(p >> 24));
        }
    }
    uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> z(zlen);
    // zlen goes in as the buffer's capacity and comes back as the compressed size.
    if (compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        throw std::runtime_error("png: compression failed");
    z.resize(zlen);
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> ihdr;
    be32(ihdr, static_cast<uint32_t>(w));
    be32(ihdr, static_cast<uint32_t>(h));
    // 8 bits per channel, colour type 6 (RGBA), no interlacing.
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // A failed open is also caught here.
    if (!f) throw std::runtime_error(path + ": cannot write");
}

}  // namespace assetc
