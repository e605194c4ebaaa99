/*
 * Turns a PixelBuffer into the bytes of a PNG and can write them to a file. encodePng reorders
 * each row to RGBA, puts a filter type byte before it and gathers all rows in one buffer, which is
 * compressed into the single IDAT chunk. The row above is kept unfiltered, because the filters
 * predict from original bytes. writePng adds only the file output and its error checks.
 */
#include "runtime/render/PngWriter.h"

#include <cstdlib>
#include <fstream>

#include "runtime/render/Deflate.h"

namespace rt {

namespace {

// Most significant byte first, the order PNG uses for its integers.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body) {
    put32(out, static_cast<uint32_t>(body.size()));
    // The CRC covers type and body but not the length, so it starts here.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

// Picks the neighbour nearest to a + b - c; ties go to a, then b, an order decoders rely on. For
// a=10, b=20, c=12 the estimate is 18, the distances are 8, 2 and 6, and b wins.
uint8_t paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    if (pb <= pc) return static_cast<uint8_t>(b);
    return static_cast<uint8_t>(c);
}

// One scanline filtered each of the five ways; the one with the smallest sum
// of magnitudes wins (the usual heuristic of libpng).
void filterRow(const uint8_t* cur, const uint8_t* up, size_t n, std::vector<uint8_t>& out) {
    constexpr size_t bpp = 4;
    static thread_local std::vector<uint8_t> trial[5];  // scratch only: every row overwrites it
    uint64_t bestCost = UINT64_MAX;
    int best = 0;
    for (int f = 0; f < 5; ++f) {
        std::vector<uint8_t>& t = trial[f];
        t.resize(n);
        uint64_t cost = 0;
        for (size_t i = 0; i < n; ++i) {
            // Neighbours outside the image count as 0, as the decoder will assume too.
            int a = i >= bpp ? cur[i - bpp] : 0;
            int b = up ? up[i] : 0;
            int c = (i >= bpp && up) ? up[i - bpp] : 0;
            int pred = 0;
            switch (f) {
                case 1:
                    pred = a;
                    break;
                case 2:
                    pred = b;
                    break;
                case 3:
                    pred = (a + b) / 2;
                    break;
                case 4:
                    pred = paeth(a, b, c);
                    break;
                default:
                    break;
            }
            // The difference wraps modulo 256; the decoder's addition wraps back.
            uint8_t v = static_cast<uint8_t>(cur[i] - pred);
            t[i] = v;
            // Costs the residual as a signed byte: 255 stands for -1 and costs 1.
            cost += v < 128 ? v : 256 - v;
        }
        // Strictly less, so a tie keeps the lower filter number.
        if (cost < bestCost) {
            bestCost = cost;
            best = f;
        }
    }
    out.push_back(static_cast<uint8_t>(best));
    out.insert(out.end(), trial[best].begin(), trial[best].end());
}

}  // namespace

std::vector<uint8_t> encodePng(const PixelBuffer& image, const PngPacking& packing) {
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0) return {};
    const size_t rowBytes = static_cast<size_t>(w) * 4;

    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(h));
    std::vector<uint8_t> cur(rowBytes), up(rowBytes);
    for (int y = 0; y < h; ++y) {
        const uint32_t* src = image.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x) {
            uint32_t p = src[x];
            uint8_t* d = cur.data() + static_cast<size_t>(x) * 4;
            // Shifts make the byte order independent of the host's endianness.
            d[0] = static_cast<uint8_t>(p >> 16);
            d[1] = static_cast<uint8_t>(p >> 8);
            d[2] = static_cast<uint8_t>(p);
            d[3] = static_cast<uint8_t>(p >> 24);
        }
        if (packing.filterRows) {
            filterRow(cur.data(), y > 0 ? up.data() : nullptr, rowBytes, raw);
        } else {
            // Even an unfiltered row needs its type byte, 0.
            raw.push_back(0);
            raw.insert(raw.end(), cur.begin(), cur.end());
        }
        // The finished row becomes the one above; the other buffer is overwritten next.
        std::swap(cur, up);
    }

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(w));
    put32(ihdr, static_cast<uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, adaptive filters, no interlace
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT",
          packing.compress ? packing.compress(raw.data(), raw.size()) : zlibCompress(raw.data(), raw.size()));
    chunk(out, "IEND", {});
    return out;
}

bool writePng(const std::string& path, const PixelBuffer& image, const PngPacking& packing) {
    std::vector<uint8_t> bytes = encodePng(image, packing);
    if (bytes.empty()) return false;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes the stream, so a late write error still shows in the result.
    f.close();
    return static_cast<bool>(f);
}

}  // namespace rt
