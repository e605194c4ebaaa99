/*
 * Turns PNG bytes into a buffer of 32-bit ARGB pixels, with an inflate of its own. decodePng first
 * walks the chunks, gathering header, palette, transparency and the joined IDAT data, and checks
 * dimensions and colour type before it inflates anything. zlibInflate then checks the two-byte
 * stream header and hands over to inflateRaw, which takes block after block from one BitReader
 * that the Huffman tables also read from. The inflated rows are unfiltered from the top down,
 * since a row may be predicted from the one above, and unpacked into pixels. Failure comes back as
 * false from the inflate side and as nullptr from decodePng.
 */
#include "runtime/web/PngDecoder.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace rt {

namespace {

// ---- inflate: a plain canonical-Huffman decoder ----

struct BitReader {
    // Borrowed, not owned: the caller's bytes must outlive the reader.
    const uint8_t* p;
    size_t n;
    size_t pos = 0;
    // Bits fetched but not yet handed out, lowest first. Between calls count stays below 8,
    // because bit() fetches a byte only when it runs short.
    uint32_t bits = 0;
    int count = 0;
    // Stays set once the input has run out. bit() then returns 0, which is also a valid value, so
    // callers have to look here after reading.
    bool bad = false;
    // Takes bits from the low end of each byte: with 0xB5 (10110101) next, bit(1) gives 1, then
    // bit(2) gives 2, and 10110 is left with count 5.
    int bit(int need) {
        uint32_t v = bits;
        while (count < need) {
            if (pos >= n) {
                bad = true;
                return 0;
            }
            v |= static_cast<uint32_t>(p[pos++]) << count;
            count += 8;
        }
        bits = v >> need;
        count -= need;
        return static_cast<int>(v & ((1u << need) - 1));
    }
};

// Keeps no codes, just how many there are of each length and the symbols sorted by length, then by
// value; decode() works the codes out from these.
struct Huffman {
    std::array<short, 16> count{};
    std::array<short, 320> symbol{};
    // False for an over-subscribed set of lengths.
    bool build(const short* lengths, int n) {
        count.fill(0);
        // The lengths index count directly, so they must lie in 0 to 15.
        for (int s = 0; s < n; ++s) count[lengths[s]]++;
        if (count[0] == n) return true; // no codes: only an error if used
        // left is how many codes of the current length are still free. Three codes of length 1
        // give 2 - 3 = -1 and are refused. Leftover codes are accepted here; decode() returns -1
        // on meeting one.
        int left = 1;
        for (int len = 1; len < 16; ++len) {
            left <<= 1;
            left -= count[len];
            if (left < 0) return false;
        }
        // offs[len] is where the symbols of that length start. Lengths {2, 1, 3, 3} give starts 0,
        // 1 and 2 for lengths 1 to 3, and symbol becomes {1, 0, 2, 3}.
        std::array<short, 16> offs{};
        for (int len = 1; len < 15; ++len) offs[len + 1] = static_cast<short>(offs[len] + count[len]);
        for (int s = 0; s < n; ++s)
            if (lengths[s]) symbol[offs[lengths[s]]++] = static_cast<short>(s);
        return true;
    }
    // Lengthens the code bit by bit; first is the lowest code of the current length and index its
    // place in symbol. With the lengths {2, 1, 3, 3} and bits 1, 1, 0, code reaches 6 at length 3,
    // where first is 6 and index is 2, so the result is symbol[2] = 2.
    int decode(BitReader& br) const {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len < 16; ++len) {
            code |= br.bit(1);
            if (br.bad) return -1;
            int c = count[len];
            if (code - c < first) return symbol[index + (code - first)];
            index += c;
            first += c;
            first <<= 1;
            code <<= 1;
        }
        return -1;
    }
};

// Indexed by length symbol minus 257: symbol 265 is entry 8, base 11 with one extra bit, so a
// length of 11 or 12.
const short kLenBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                            35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const short kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const short kDistBase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129,
                             193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const short kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Decodes one block's symbols up to the end mark, 256. out doubles as the history, so a copy may
// reach back into earlier blocks.
bool codes(BitReader& br, std::string& out, size_t limit, const Huffman& lencode, const Huffman& distcode) {
    for (;;) {
        int sym = lencode.decode(br);
        if (sym < 0) return false;
        if (sym < 256) {
            if (out.size() >= limit) return false;
            out.push_back(static_cast<char>(sym));
        } else if (sym == 256) {
            return true;
        } else {
            sym -= 257;
            if (sym >= 29) return false;
            size_t len = static_cast<size_t>(kLenBase[sym] + br.bit(kLenExtra[sym]));
            int ds = distcode.decode(br);
            if (ds < 0 || ds >= 30) return false;
            size_t dist = static_cast<size_t>(kDistBase[ds] + br.bit(kDistExtra[ds]));
            // One test covers both reads of extra bits, and must come before the copy: a distance
            // beyond what has been written would make from wrap around.
            if (br.bad || dist > out.size() || out.size() + len > limit) return false;
            size_t from = out.size() - dist;
            // Goes byte by byte because source and target may overlap: distance 1 with length 5
            // repeats the last byte five times.
            for (size_t i = 0; i < len; ++i) out.push_back(out[from + i]);
        }
    }
}

bool inflateRaw(BitReader& br, std::string& out, size_t limit) {
    int last;
    do {
        last = br.bit(1);
        int type = br.bit(2);
        if (br.bad) return false;
        if (type == 0) {
            // A stored block begins on a byte boundary. Fewer than 8 bits are held back, so
            // dropping them leaves pos at the next whole byte.
            br.bits = 0;
            br.count = 0;
            if (br.pos + 4 > br.n) return false;
            unsigned len = br.p[br.pos] | (br.p[br.pos + 1] << 8);
            unsigned nlen = br.p[br.pos + 2] | (br.p[br.pos + 3] << 8);
            br.pos += 4;
            // The length is sent twice, the second time with its bits inverted: 5 comes with
            // 0xFFFA.
            if (len != (~nlen & 0xFFFFu) || br.pos + len > br.n || out.size() + len > limit) return false;
            out.append(reinterpret_cast<const char*>(br.p + br.pos), len);
            br.pos += len;
        } else if (type == 1) {
            static Huffman lenFixed, distFixed;
            // The initialiser fills both tables on first use, and the language runs it once even
            // if several threads arrive together.
            static bool made = [] {
                short l[288];
                int s = 0;
                for (; s < 144; ++s) l[s] = 8;
                for (; s < 256; ++s) l[s] = 9;
                for (; s < 280; ++s) l[s] = 7;
                for (; s < 288; ++s) l[s] = 8;
                lenFixed.build(l, 288);
                for (s = 0; s < 30; ++s) l[s] = 5;
                distFixed.build(l, 30);
                return true;
            }();
            (void)made;
            if (!codes(br, out, limit, lenFixed, distFixed)) return false;
        } else if (type == 2) {
            int nlen = br.bit(5) + 257, ndist = br.bit(5) + 1, ncode = br.bit(4) + 4;
            if (br.bad || nlen > 286 || ndist > 30) return false;
            static const short order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
            short lengths[320] = {};
            // Lengths that are not sent stay 0, meaning the symbol has no code.
            for (int i = 0; i < ncode; ++i) lengths[order[i]] = static_cast<short>(br.bit(3));
            Huffman lencode, distcode;
            if (br.bad || !lencode.build(lengths, 19)) return false;
            // lencode has already taken what it needs from lengths, so the array is reused from
            // the start. Literal and distance lengths form one run, and a repeat may cross from
            // the first table into the second.
            int index = 0;
            while (index < nlen + ndist) {
                int sym = lencode.decode(br);
                if (sym < 0) return false;
                if (sym < 16) {
                    lengths[index++] = static_cast<short>(sym);
                } else {
                    short len = 0;
                    int rep;
                    // 16 repeats the previous length 3 to 6 times, so it cannot come first; 17 and
                    // 18 write 3 to 10 and 11 to 138 zeros.
                    if (sym == 16) {
                        if (index == 0) return false;
                        len = lengths[index - 1];
                        rep = 3 + br.bit(2);
                    } else if (sym == 17) {
                        rep = 3 + br.bit(3);
                    } else {
                        rep = 11 + br.bit(7);
                    }
                    if (br.bad || index + rep > nlen + ndist) return false;
                    while (rep--) lengths[index++] = len;
                }
            }
            // Without a code for 256, codes() could never reach its successful end.
            if (lengths[256] == 0) return false;
            if (!lencode.build(lengths, nlen) || !distcode.build(lengths + nlen, ndist)) return false;
            if (!codes(br, out, limit, lencode, distcode)) return false;
        } else {
            return false;
        }
    } while (!last);
    return true;
}

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Picks whichever of left, above and upper left is nearest to a + b - c; ties go to a, then b. For
// 50, 60 and 55 the estimate is 55, so c wins.
int paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

} // namespace

bool zlibInflate(std::string_view in, std::string& out, size_t limit) {
    out.clear();
    if (in.size() < 2) return false;
    auto* p = reinterpret_cast<const uint8_t*>(in.data());
    // The low four bits name the method, 8 being deflate; the two bytes as one number must divide
    // by 31, as 0x789C = 31 * 996 does; and bit 0x20 would call for a preset dictionary.
    if ((p[0] & 0x0F) != 8 || ((p[0] << 8) | p[1]) % 31 != 0 || (p[1] & 0x20)) return false;
    BitReader br{p + 2, in.size() - 2};
    return inflateRaw(br, out, limit);
}

std::shared_ptr<PixelBuffer> decodePng(std::string_view bytes, size_t maxPixels) {
    static const char sig[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 8 || bytes.substr(0, 8) != std::string_view(sig, 8)) return nullptr;
    auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    size_t pos = 8;
    uint32_t w = 0, h = 0;
    int depth = 0, colour = -1;
    std::string idat;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> trns;
    bool sawHeader = false;
    while (pos + 12 <= bytes.size()) {
        uint32_t len = be32(p + pos);
        // The loop condition keeps this subtraction from wrapping. The 12 bytes are the chunk's
        // length, type and checksum fields.
        if (len > bytes.size() - pos - 12) return nullptr;
        std::string_view type(bytes.data() + pos + 4, 4);
        const uint8_t* d = p + pos + 8;
        if (type == "IHDR") {
            if (len < 13) return nullptr;
            w = be32(d);
            h = be32(d + 4);
            depth = d[8];
            colour = d[9];
            if (d[10] != 0 || d[11] != 0 || d[12] != 0) return nullptr; // only deflate, filter 0, no interlace
            sawHeader = true;
        } else if (type == "PLTE") {
            for (uint32_t i = 0; i + 2 < len && palette.size() < 256; i += 3)
                palette.push_back(0xFF000000u | (uint32_t(d[i]) << 16) | (uint32_t(d[i + 1]) << 8) | d[i + 2]);
        } else if (type == "tRNS") {
            trns.assign(d, d + len);
        } else if (type == "IDAT") {
            if (idat.size() + len > 64u * 1024 * 1024) return nullptr;
            idat.append(reinterpret_cast<const char*>(d), len);
        } else if (type == "IEND") {
            break;
        }
        pos += 12 + len;
    }
    if (!sawHeader || w == 0 || h == 0 || w > 16384 || h > 16384 || size_t(w) * h > maxPixels) return nullptr;
    int channels;
    switch (colour) {
    case 0: channels = 1; break;
    case 2: channels = 3; break;
    case 3: channels = 1; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return nullptr;
    }
    bool okDepth = depth == 8 || ((colour == 0 || colour == 3) && (depth == 1 || depth == 2 || depth == 4));
    if (!okDepth || (colour == 3 && palette.empty())) return nullptr;
    size_t bitsPerPixel = size_t(channels) * depth;
    // Rows are padded to whole bytes: 10 pixels of 1 bit take 2 bytes. The filters look back bpp
    // bytes, at least one even when a byte holds several pixels.
    size_t stride = (size_t(w) * bitsPerPixel + 7) / 8;
    size_t bpp = std::max<size_t>(1, bitsPerPixel / 8);
    std::string raw;
    // The limit is the exact size expected, one filter byte plus stride for each row. Together
    // with the next check, neither a longer nor a shorter result passes.
    if (!zlibInflate(idat, raw, (stride + 1) * h)) return nullptr;
    if (raw.size() < (stride + 1) * h) return nullptr;
    // The row above the first one counts as zeros.
    std::vector<uint8_t> prev(stride, 0), cur(stride);
    std::vector<uint32_t> px(size_t(w) * h);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = reinterpret_cast<const uint8_t*>(raw.data()) + y * (stride + 1);
        int filter = row[0];
        for (size_t i = 0; i < stride; ++i) {
            int a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
            int x = row[1 + i];
            switch (filter) {
            case 0: break;
            case 1: x += a; break;
            case 2: x += b; break;
            case 3: x += (a + b) / 2; break;
            case 4: x += paeth(a, b, c); break;
            default: return nullptr;
            }
            // Sums wrap at 256: 200 plus a prediction of 100 is stored as 44.
            cur[i] = static_cast<uint8_t>(x);
        }
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t argb = 0;
            if (depth < 8) {
                int perByte = 8 / depth;
                // The leftmost pixel sits in the highest bits: at depth 2, pixel 5 is in byte 1,
                // shifted down by 4.
                int v = (cur[x / perByte] >> (8 - depth * (1 + x % perByte))) & ((1 << depth) - 1);
                if (colour == 3) {
                    argb = size_t(v) < palette.size() ? palette[v] : 0;
                    if (size_t(v) < trns.size()) argb = (argb & 0xFFFFFF) | (uint32_t(trns[v]) << 24);
                } else {
                    // Stretches the sample to 0 to 255: a 2-bit 2 becomes 170.
                    uint32_t g = static_cast<uint32_t>(v * 255 / ((1 << depth) - 1));
                    argb = 0xFF000000u | (g << 16) | (g << 8) | g;
                }
            } else {
                const uint8_t* s = cur.data() + size_t(x) * channels;
                switch (colour) {
                case 0: argb = 0xFF000000u | (uint32_t(s[0]) << 16) | (uint32_t(s[0]) << 8) | s[0]; break;
                case 2: argb = 0xFF000000u | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2]; break;
                case 3:
                    argb = s[0] < palette.size() ? palette[s[0]] : 0;
                    if (s[0] < trns.size()) argb = (argb & 0xFFFFFF) | (uint32_t(trns[s[0]]) << 24);
                    break;
                case 4: argb = (uint32_t(s[1]) << 24) | (uint32_t(s[0]) << 16) | (uint32_t(s[0]) << 8) | s[0]; break;
                case 6: argb = (uint32_t(s[3]) << 24) | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2]; break;
                }
            }
            px[size_t(y) * w + x] = argb;
        }
        // The finished row becomes the one above. The old contents of cur do no harm, since each
        // byte is written before a later one looks back at it.
        std::swap(prev, cur);
    }
    return std::make_shared<PixelBuffer>(static_cast<int>(w), static_cast<int>(h), std::move(px));
}

} // namespace rt
