/*
 * Checks the checksums, the zlib compressor and the PNG encoder by reading their output back with
 * a decoder written here. decodePng walks the chunks, joins the image data, hands it to
 * zlibDecompress, which runs Inflater over the deflate stream, and then undoes the row filters.
 * The decoder borrows the checksum functions under test, so those are pinned separately against
 * known values. Broken streams are reported as exceptions, which fail the test that was reading
 * them.
 */
#include "runtime/render/PngWriter.h"

#include <gtest/gtest.h>
#include "tests/common/CaseName.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "runtime/render/Deflate.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A small inflate of the test's own (RFC 1951: stored, fixed and dynamic
// blocks), so the encoder is checked against the format and not itself.
class Inflater {
public:
    // Keeps a pointer to the bytes without copying them, so they must outlive the reader.
    Inflater(const uint8_t* p, size_t n) : p_(p), n_(n) {}

    Bytes run() {
        Bytes out;
        bool last = false;
        while (!last) {
            // The flag marks the final block, which is still decoded before the loop ends.
            last = bits(1);
            int type = static_cast<int>(bits(2));
            if (type == 0) {
                // Nothing but padding is lost here: bits() fetches a byte only when it runs short,
                // so fewer than 8 bits are left over.
                bitCount_ = 0;  // to a byte boundary
                bitBuf_ = 0;
                uint32_t len = byte() | byte() << 8;
                uint32_t nlen = byte() | byte() << 8;
                // The second field is the complement of the first: a length of 5 goes with 0xFFFA.
                // A mismatch shows that the reader is out of step with the stream.
                if ((len ^ 0xFFFF) != nlen) throw std::runtime_error("stored length check");
                for (uint32_t i = 0; i < len; ++i) out.push_back(static_cast<uint8_t>(byte()));
            } else if (type == 1) {
                // Literal and length codes take the first 288 places and distance codes follow, so
                // both tables come from one array.
                uint8_t lens[320];
                for (int i = 0; i < 144; ++i) lens[i] = 8;
                for (int i = 144; i < 256; ++i) lens[i] = 9;
                for (int i = 256; i < 280; ++i) lens[i] = 7;
                for (int i = 280; i < 288; ++i) lens[i] = 8;
                for (int i = 0; i < 30; ++i) lens[288 + i] = 5;
                codes(Huff(lens, 288), Huff(lens + 288, 30), out);
            } else if (type == 2) {
                // The stored counts are offsets: at most 288 literal codes and 32 distance codes,
                // which together just fill the 320 places of lens.
                int hlit = static_cast<int>(bits(5)) + 257, hdist = static_cast<int>(bits(5)) + 1;
                int hclen = static_cast<int>(bits(4)) + 4;
                // Lengths of the code-length codes are sent in this order, so a stream can leave
                // out the ones at the tail. Those not sent stay 0, meaning unused.
                static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
                uint8_t cl[19] = {};
                for (int i = 0; i < hclen; ++i) cl[order[i]] = static_cast<uint8_t>(bits(3));
                Huff clh(cl, 19);
                uint8_t lens[320] = {};
                // Literal and distance lengths form one run, and a repeat may cross from the first
                // group into the second, so they are split only after the loop.
                for (int i = 0; i < hlit + hdist;) {
                    int s = decode(clh);
                    if (s < 16)
                        lens[i++] = static_cast<uint8_t>(s);
                    else {
                        // Symbol 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10
                        // zeros and 18 writes 11 to 138 zeros (11 + 127).
                        int rep = s == 16   ? 3 + static_cast<int>(bits(2))
                                  : s == 17 ? 3 + static_cast<int>(bits(3))
                                            : 11 + static_cast<int>(bits(7));
                        uint8_t v = s == 16 ? lens[i - 1] : 0;
                        while (rep--) lens[i++] = v;
                    }
                }
                codes(Huff(lens, hlit), Huff(lens + hlit, hdist), out);
            } else {
                throw std::runtime_error("bad block type");
            }
        }
        return out;
    }
    // Counts a partly used byte as consumed. After run() this is therefore the offset just past
    // the deflate data, where the zlib checksum begins.
    size_t consumed() const { return pos_; }

private:
    // A canonical Huffman table: count holds how many codes have each length, and symbol lists the
    // symbols by length, then by value. Lengths 2, 1, 3, 3 for symbols 0 to 3 give the list 1, 0,
    // 2, 3.
    struct Huff {
        int count[16] = {};
        int symbol[320] = {};
        Huff(const uint8_t* lens, int n) {
            for (int i = 0; i < n; ++i) count[lens[i]]++;
            // Length 0 means the symbol is unused. Counting those would shift the offsets, and
            // decode() expects the list to start at index 0.
            count[0] = 0;
            int offs[16] = {};
            for (int l = 1; l < 16; ++l) offs[l] = offs[l - 1] + count[l - 1];
            for (int i = 0; i < n; ++i)
                if (lens[i]) symbol[offs[lens[i]]++] = i;
        }
    };

    // Throws at the end of the data, so a truncated stream ends in an error instead of a read past
    // the buffer.
    uint32_t byte() {
        if (pos_ >= n_) throw std::runtime_error("out of input");
        return p_[pos_++];
    }
    // Takes the lowest bits first, as the format packs them. A request for 0 bits returns 0 and
    // reads nothing, which the length and distance symbols without extra bits rely on.
    uint32_t bits(int n) {
        while (bitCount_ < n) {
            bitBuf_ |= byte() << bitCount_;
            bitCount_ += 8;
        }
        uint32_t v = bitBuf_ & ((1u << n) - 1);
        bitBuf_ >>= n;
        bitCount_ -= n;
        return v;
    }
    // Codes arrive with their top bit first, so they are built up bit by bit. first is the lowest
    // code of the current length and index its place in the symbol list. With the lengths 2, 1, 3,
    // 3, the bits 1, 0 fail at length 1, then give code 2 with first 2 and index 1, which is
    // symbol 0.
    int decode(const Huff& h) {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len < 16; ++len) {
            code |= static_cast<int>(bits(1));
            int c = h.count[len];
            if (code - c < first) return h.symbol[index + (code - first)];
            index += c;
            first = (first + c) << 1;
            code <<= 1;
        }
        // Reached when 15 bits match no code, which can happen if the table leaves some codes
        // unassigned.
        throw std::runtime_error("bad code");
    }
    // Decodes one block's symbols until the end mark 256. A symbol gives a base and a number of
    // extra bits to add: length symbol 265 is entry 8, base 11 with one extra bit, so 11 or 12.
    void codes(const Huff& lit, const Huff& dist, Bytes& out) {
        static const int lbase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const int lext[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const int dbase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                      33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                      1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const int dext[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                     6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            int s = decode(lit);
            if (s < 256)
                out.push_back(static_cast<uint8_t>(s));
            else if (s == 256)
                return;
            else {
                s -= 257;
                // The fixed table has codes for 286 and 287 although no length belongs to them.
                // This check must come before the table lookup.
                if (s >= 29) throw std::runtime_error("bad length symbol");
                // The order of reads is the stream's order: length symbol, its extra bits,
                // distance symbol, its extra bits.
                int len = lbase[s] + static_cast<int>(bits(lext[s]));
                int d = decode(dist);
                if (d >= 30) throw std::runtime_error("bad distance symbol");
                size_t back = static_cast<size_t>(dbase[d]) + bits(dext[d]);
                if (back > out.size()) throw std::runtime_error("distance too far back");
                // Copies byte by byte because a match may overlap what it is writing: distance 1
                // and length 10 repeat the last byte ten times. The source moves along as the
                // output grows.
                for (int i = 0; i < len; ++i) out.push_back(out[out.size() - back]);
            }
        }
    }

    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    // Unread bits, the next one lowest; between calls at most 7 are held.
    uint32_t bitBuf_ = 0;
    int bitCount_ = 0;
};

uint32_t be32(const uint8_t* p) {
    // Widened before shifting, since a byte promoted to int and shifted by 24 could run into the
    // sign bit.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

Bytes zlibDecompress(const Bytes& z) {
    // Two header bytes and a four-byte checksum are the least a stream can have, and the header is
    // indexed next.
    if (z.size() < 6) throw std::runtime_error("short zlib stream");
    // The low four bits name deflate, the two bytes read as one number must divide by 31 (0x789C
    // is 31 × 996), and the 0x20 bit asks for a preset dictionary, which this reader has no way to
    // supply.
    if ((z[0] & 15) != 8 || ((z[0] << 8) | z[1]) % 31 != 0 || (z[1] & 0x20))
        throw std::runtime_error("bad zlib header");
    Inflater inf(z.data() + 2, z.size() - 2);
    Bytes out = inf.run();
    size_t end = 2 + inf.consumed();
    // Exactly the checksum must remain, so both leftover and missing bytes are errors.
    if (end + 4 != z.size()) throw std::runtime_error("trailing bytes");
    if (be32(z.data() + end) != rt::adler32(out.data(), out.size())) throw std::runtime_error("adler mismatch");
    return out;
}

// Picks the neighbour closest to a + b - c, with ties going to a, then b. For a 10, b 20 and c 15
// the estimate is 15, so c wins.
uint8_t paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Reads a PNG back to ARGB, checking the signature, every chunk's CRC and
// the header fields the writer promises.
rt::PixelBuffer decodePng(const Bytes& f) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (f.size() < 8 || std::memcmp(f.data(), sig, 8) != 0) throw std::runtime_error("signature");
    size_t pos = 8;
    int w = 0, h = 0;
    Bytes idat;
    bool ended = false;
    // A chunk takes at least 12 bytes: length, type and CRC, with an empty body.
    while (pos + 12 <= f.size() && !ended) {
        uint32_t len = be32(&f[pos]);
        std::string type(reinterpret_cast<const char*>(&f[pos + 4]), 4);
        if (pos + 12 + len > f.size()) throw std::runtime_error("chunk past the end");
        const uint8_t* body = &f[pos + 8];
        // The CRC covers the four type bytes and the body but not the length field.
        if (be32(body + len) != rt::crc32(&f[pos + 4], len + 4)) throw std::runtime_error("crc of " + type);
        if (type == "IHDR") {
            w = static_cast<int>(be32(body));
            h = static_cast<int>(be32(body + 4));
            if (len != 13 || body[8] != 8 || body[9] != 6 || body[10] || body[11] || body[12])
                throw std::runtime_error("not 8-bit RGBA");
        } else if (type == "IDAT") {
            // One zlib stream may be spread over several chunks, so the pieces are joined before
            // decompressing.
            idat.insert(idat.end(), body, body + len);
        } else if (type == "IEND") {
            ended = true;
        }
        pos += 12 + len;
    }
    if (!ended || pos != f.size()) throw std::runtime_error("no IEND at the end");
    Bytes raw = zlibDecompress(idat);
    size_t stride = static_cast<size_t>(w) * 4;
    // Each row carries one filter byte in front: a 3 by 2 picture has (12 + 1) × 2 = 26 bytes.
    if (raw.size() != (stride + 1) * static_cast<size_t>(h)) throw std::runtime_error("wrong image data size");
    std::vector<uint32_t> px;
    // The row above the first one counts as zeros.
    Bytes prev(stride, 0), cur(stride);
    for (int y = 0; y < h; ++y) {
        const uint8_t* line = &raw[static_cast<size_t>(y) * (stride + 1)];
        int filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            // a is the same channel of the pixel to the left, b the one above and c the one above
            // left, all already unfiltered. Outside the picture they are 0.
            int a = i >= 4 ? cur[i - 4] : 0, b = prev[i], c = i >= 4 ? prev[i - 4] : 0;
            int pred = filter == 0 ? 0 : filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : paeth(a, b, c);
            if (filter > 4) throw std::runtime_error("bad filter");
            // The sum wraps at 256, as the filter's subtraction did: 250 + 10 gives 4.
            cur[i] = static_cast<uint8_t>(line[1 + i] + pred);
        }
        for (int x = 0; x < w; ++x) {
            const uint8_t* q = &cur[static_cast<size_t>(x) * 4];
            px.push_back(static_cast<uint32_t>(q[3]) << 24 | static_cast<uint32_t>(q[0]) << 16 |
                         static_cast<uint32_t>(q[1]) << 8 | q[2]);
        }
        // The finished row becomes the row above. The old contents of cur are harmless, because
        // each byte is written before it is read as a left neighbour.
        std::swap(prev, cur);
    }
    return rt::PixelBuffer(w, h, px);
}

TEST(Checksums, KnownValues) {
    const char* s = "123456789";
    auto p = reinterpret_cast<const uint8_t*>(s);
    EXPECT_EQ(rt::crc32(p, 9), 0xCBF43926u);
    // Passing the CRC of the first four bytes on to the next call must give the same value as one
    // pass.
    EXPECT_EQ(rt::crc32(p + 4, 5, rt::crc32(p, 4)), 0xCBF43926u) << "running CRC";
    const char* wiki = "Wikipedia";
    EXPECT_EQ(rt::adler32(reinterpret_cast<const uint8_t*>(wiki), 9), 0x11E60398u);
    EXPECT_EQ(rt::adler32(nullptr, 0), 1u);
    // Long enough for the modulo to be taken in the middle.
    Bytes ff(100000, 0xFF);
    // This plain version reduces after each byte. Without any reduction the second sum would reach
    // about 1.3 × 10^12 here, far beyond 32 bits.
    uint32_t a = 1, b = 0;
    for (uint8_t v : ff) a = (a + v) % 65521, b = (b + a) % 65521;
    EXPECT_EQ(rt::adler32(ff.data(), ff.size()), b << 16 | a);
}

struct DeflateCase {
    const char* name;
    Bytes data;
};

Bytes repeated(const std::string& s, size_t times) {
    Bytes b;
    for (size_t i = 0; i < times; ++i) b.insert(b.end(), s.begin(), s.end());
    return b;
}

Bytes noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& v : b) v = static_cast<uint8_t>(rng());
    return b;
}

Bytes fewSymbols(size_t n) {
    std::mt19937 rng(7);
    Bytes b(n);
    // The literal contains a zero byte, so it is indexed directly; the index stops at 3 and does
    // not reach the terminator.
    for (auto& v : b) v = static_cast<uint8_t>("\x00\x10\xFF\x80"[rng() % 4]);
    return b;
}

class DeflateTest : public ::testing::TestWithParam<DeflateCase> {};

TEST_P(DeflateTest, RoundTrips) {
    const Bytes& in = GetParam().data;
    Bytes z = rt::zlibCompress(in.data(), in.size());
    EXPECT_EQ(zlibDecompress(z), in) << GetParam().name;
}

// name | data
INSTANTIATE_TEST_SUITE_P(Table, DeflateTest,
                         ::testing::Values(DeflateCase{"empty", {}}, DeflateCase{"one byte", {42}},
                                           DeflateCase{"two bytes", {1, 2}},
                                           DeflateCase{"a run longer than a match", Bytes(1000, 7)},
                                           DeflateCase{"a phrase repeated", repeated("abcabcabd", 500)},
                                           DeflateCase{"matches reach back 32K",
                                                       [] {
                                                           // The second part repeats bytes from 40000 places
                                                           // earlier. The largest distance the format can
                                                           // express is 24577 + 8191 = 32768, so a compressor
                                                           // that used these matches would not round-trip.
                                                           Bytes a = noise(40000, 1);
                                                           Bytes b = a;
                                                           b.insert(b.end(), a.begin(), a.begin() + 32768);
                                                           return b;
                                                       }()},
                                           DeflateCase{"noise falls back to stored blocks", noise(150000, 2)},
                                           DeflateCase{"a few symbols at random", fewSymbols(50000)}),
                         urno_test::CaseName{});

TEST(Deflate, RepetitiveDataShrinks) {
    Bytes in = repeated("pixel", 10000);
    EXPECT_LT(rt::zlibCompress(in.data(), in.size()).size(), in.size() / 50);
    Bytes n = noise(100000, 3);
    // The allowance is 6 bytes for the zlib header and checksum, 5 for each of two blocks (one
    // stored block holds at most 65535 bytes), and 4 to spare.
    EXPECT_LE(rt::zlibCompress(n.data(), n.size()).size(), n.size() + 6 + 5 * 2 + 4) << "stored is the ceiling";
}

// A picture like the game's: a few flat colours, a gradient, some clear and
// half-clear pixels, so every filter gets chosen somewhere.
rt::PixelBuffer samplePicture(int w, int h) {
    rt::PixelBuffer b(w, h);
    uint32_t* p = b.mutableData();
    std::mt19937 rng(99);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v;
            // The bands come from whole-number division, so small pictures lose some: at height 1
            // there is just the random band, at height 2 one gradient row and one random row.
            if (y < h / 4)
                v = 0xFF204080;
            else if (y < h / 2)
                v = 0xFF000000u | static_cast<uint32_t>(x * 255 / w) << 16 | static_cast<uint32_t>(y & 255);
            else if (y < 3 * h / 4)
                v = ((x / 4 + y / 4) % 2) ? 0x00000000 : 0x80FFFF00;
            else
                v = rng();
            p[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = v;
        }
    return b;
}

TEST(PngWriter, RoundTripsPixelsExactly) {
    for (auto [w, h] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{64, 40}, std::pair{257, 33}}) {
        rt::PixelBuffer pic = samplePicture(w, h);
        rt::PixelBuffer back = decodePng(rt::encodePng(pic));
        // The sizes are asserted first so that the pixel loop below reads within both pictures.
        ASSERT_EQ(back.width(), w);
        ASSERT_EQ(back.height(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(back.pixel(x, y), pic.pixel(x, y)) << w << "x" << h << " at " << x << "," << y;
    }
}

TEST(PngWriter, FlatPixelArtIsSmall) {
    rt::PixelBuffer flat(640, 960, 0xFF336699);
    // The raw pixels take 640 × 960 × 4 = 2,457,600 bytes, so the limit is under one percent of
    // that.
    EXPECT_LT(rt::encodePng(flat).size(), 20000u);
}

TEST(PngWriter, EmptyBufferGivesNothing) {
    rt::PixelBuffer none(0, 0);
    EXPECT_TRUE(rt::encodePng(none).empty());
    EXPECT_FALSE(rt::writePng(::testing::TempDir() + "/none.png", none));
}

TEST(PngWriter, WritesTheFile) {
    rt::PixelBuffer pic = samplePicture(20, 12);
    std::string path = ::testing::TempDir() + "/urno_png_writer_test.png";
    ASSERT_TRUE(rt::writePng(path, pic));
    std::ifstream f(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    Bytes bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, rt::encodePng(pic));
    std::remove(path.c_str());
    // A path that cannot be opened is reported by the return value, not by an exception.
    EXPECT_FALSE(rt::writePng("/nonexistent-dir/x/y.png", pic));
}

}  // namespace
