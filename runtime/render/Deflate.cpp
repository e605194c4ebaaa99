/*
 * Compresses bytes into a raw deflate or zlib stream and computes the two checksums. deflateRaw
 * looks for earlier copies of the coming bytes through hash chains and writes literals or
 * length/distance pairs as one fixed-code block through BitWriter. If that comes out larger than
 * plain storage, it throws the result away and calls storedBlocks. zlibCompress wraps the raw
 * stream in a header and an Adler-32 of the uncompressed data. The code table and the CRC table
 * are built on first use and then shared.
 */
#include "runtime/render/Deflate.h"

#include <algorithm>
#include <array>

namespace rt {

namespace {

constexpr int kWindow = 32768;
constexpr int kHashBits = 15;
constexpr int kMaxChain = 48;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;

constexpr std::array<uint16_t, 29> kLenBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLenExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistBase = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Huffman codes enter the stream from their top bit, while BitWriter sends the low bit first, so
// codes are mirrored before put(). Extra bits are plain numbers and go in unmirrored.
uint32_t reverseBits(uint32_t v, int n) {
    uint32_t r = 0;
    for (int i = 0; i < n; ++i) r |= ((v >> i) & 1u) << (n - 1 - i);
    return r;
}

// The fixed literal/length code (RFC 1951, 3.2.6), bit-reversed for an
// LSB-first stream.
struct FixedCodes {
    std::array<uint16_t, 288> code{};
    std::array<uint8_t, 288> len{};
    std::array<uint8_t, 259> lenSym{};  // match length -> index into kLenBase
    FixedCodes() {
        for (uint32_t s = 0; s < 288; ++s) {
            uint32_t c;
            int n;
            if (s < 144)
                c = 0x30 + s, n = 8;
            else if (s < 256)
                c = 0x190 + (s - 144), n = 9;
            else if (s < 280)
                c = s - 256, n = 7;
            else
                c = 0xC0 + (s - 280), n = 8;
            code[s] = static_cast<uint16_t>(reverseBits(c, n));
            len[s] = static_cast<uint8_t>(n);
        }
        for (int l = 3; l <= 258; ++l) {
            // Searching down from the top finds the largest base not above l. Length 20 gives
            // index 12 (base 19), and 258 gets its own index 28 instead of falling under base 227.
            int k = 28;
            while (kLenBase[static_cast<size_t>(k)] > l) --k;
            lenSym[static_cast<size_t>(l)] = static_cast<uint8_t>(k);
        }
    }
};

const FixedCodes& fixedCodes() {
    static const FixedCodes codes;
    return codes;
}

class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
    // `bits` must have nothing set above its low n bits, or the excess would mix into the next
    // value. Fewer than 8 bits wait between calls, so 32 more fit the accumulator.
    void put(uint32_t bits, int n) {
        acc_ |= static_cast<uint64_t>(bits) << count_;
        count_ += n;
        while (count_ >= 8) {
            out_.push_back(static_cast<uint8_t>(acc_));
            acc_ >>= 8;
            count_ -= 8;
        }
    }
    // Pads the last partial byte with zero bits; on a byte boundary it adds nothing.
    void flush() {
        if (count_ > 0) out_.push_back(static_cast<uint8_t>(acc_));
        acc_ = 0;
        count_ = 0;
    }

private:
    std::vector<uint8_t>& out_;
    uint64_t acc_ = 0;
    int count_ = 0;
};

// Reads three bytes, so callers check that they exist. The top kHashBits bits of the product are
// kept, which matches the size of `head`.
inline uint32_t hash3(const uint8_t* p) {
    uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

void storedBlocks(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
    size_t pos = 0;
    // The loop body runs at least once, so empty input still yields a final block: 01 00 00 FF FF.
    do {
        size_t n = std::min<size_t>(size - pos, 65535);
        bool last = pos + n == size;
        out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00, aligned
        out.push_back(static_cast<uint8_t>(n));
        out.push_back(static_cast<uint8_t>(n >> 8));
        // The length is repeated as its complement, low byte first, as the format demands of a
        // stored block.
        out.push_back(static_cast<uint8_t>(~n));
        out.push_back(static_cast<uint8_t>(~n >> 8));
        out.insert(out.end(), data + pos, data + pos + n);
        pos += n;
    } while (pos < size);
}

}  // namespace

std::vector<uint8_t> deflateRaw(const uint8_t* data, size_t size) {
    const FixedCodes& fc = fixedCodes();
    std::vector<uint8_t> out;
    out.reserve(size / 4 + 16);
    BitWriter bw(out);
    bw.put(1, 1);  // BFINAL
    bw.put(1, 2);  // fixed Huffman codes

    auto literal = [&](uint32_t s) { bw.put(fc.code[s], fc.len[s]); };

    // `head` holds the newest position for each hash, and `prev` links a position to the one
    // before it with the same hash. `prev` is a ring of kWindow slots indexed by the low bits of
    // the position; -1 ends a chain.
    std::vector<int32_t> head(size_t{1} << kHashBits, -1);
    std::vector<int32_t> prev(kWindow, -1);
    auto insert = [&](size_t p) {
        uint32_t h = hash3(data + p);
        prev[p & (kWindow - 1)] = head[h];
        head[h] = static_cast<int32_t>(p);
    };

    size_t i = 0;
    while (i < size) {
        int best = 0;
        size_t bestDist = 0;
        if (i + kMinMatch <= size) {
            const int maxLen = static_cast<int>(std::min<size_t>(kMaxMatch, size - i));
            int32_t cand = head[hash3(data + i)];
            // The chain runs from newest to oldest, and the cap on steps bounds the time spent on
            // repetitive data.
            for (int chain = kMaxChain; cand >= 0 && chain > 0; --chain) {
                size_t c = static_cast<size_t>(cand);
                if (i - c > static_cast<size_t>(kWindow)) break;
                // A longer match must also agree at offset `best`, so this one comparison skips
                // most hopeless candidates. The index stays in range because the search stops once
                // best reaches maxLen.
                if (data[c + static_cast<size_t>(best)] == data[i + static_cast<size_t>(best)]) {
                    // The copy may run past i into the bytes it produces itself. Ten equal bytes
                    // become one literal and a match of length 9 at distance 1.
                    int l = 0;
                    while (l < maxLen && data[c + static_cast<size_t>(l)] == data[i + static_cast<size_t>(l)]) ++l;
                    if (l > best) {
                        best = l;
                        bestDist = i - c;
                        if (l == maxLen) break;
                    }
                }
                int32_t next = prev[c & (kWindow - 1)];
                if (next >= cand) break;  // the slot was reused by a newer position
                cand = next;
            }
            // Inserting after the search keeps i from matching itself, and leaves the ring slot of
            // position i - kWindow readable until then.
            insert(i);
        }
        if (best >= kMinMatch) {
            size_t k = fc.lenSym[static_cast<size_t>(best)];
            // Length 20 is written as symbol 269 (257 + 12) with the remainder 1 in two extra
            // bits.
            literal(static_cast<uint32_t>(257 + k));
            if (kLenExtra[k]) bw.put(static_cast<uint32_t>(best - kLenBase[k]), kLenExtra[k]);
            size_t d = 29;
            while (kDistBase[d] > bestDist) --d;
            bw.put(reverseBits(static_cast<uint32_t>(d), 5), 5);
            if (kDistExtra[d]) bw.put(static_cast<uint32_t>(bestDist - kDistBase[d]), kDistExtra[d]);
            // Positions inside the match are entered too, so later data can match from the middle
            // of it; the second test keeps hash3 within the input.
            for (size_t p = i + 1; p < i + static_cast<size_t>(best) && p + kMinMatch <= size; ++p) insert(p);
            i += static_cast<size_t>(best);
        } else {
            literal(data[i]);
            ++i;
        }
    }
    // Symbol 256 ends the block and is needed even for empty input.
    literal(256);
    bw.flush();

    // Stored form costs 5 header bytes per block of up to 65535 bytes: 70000 bytes take two
    // blocks, 70010 in all.
    size_t storedSize = size + 5 * std::max<size_t>(1, (size + 65534) / 65535);
    if (out.size() > storedSize) {
        out.clear();
        storedBlocks(data, size, out);
    }
    return out;
}

std::vector<uint8_t> zlibCompress(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out = {0x78, 0x01};  // deflate, 32K window, no dictionary
    std::vector<uint8_t> body = deflateRaw(data, size);
    out.insert(out.end(), body.begin(), body.end());
    uint32_t a = adler32(data, size);
    // The checksum goes most significant byte first, unlike the stored block lengths.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(a >> s));
    return out;
}

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Inverting on entry undoes the inversion on return, which is what lets a previous result be
    // passed back in to continue.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t adler32(const uint8_t* data, size_t size, uint32_t adler) {
    constexpr uint32_t kMod = 65521;
    // The low half is the running byte sum and the high half the sum of those sums. From the
    // default 1, the single byte 0x61 gives 0x00620062.
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    while (size > 0) {
        size_t n = std::min<size_t>(size, 5552);  // the most bytes before b can overflow
        size -= n;
        while (n--) {
            a += *data++;
            b += a;
        }
        a %= kMod;
        b %= kMod;
    }
    return b << 16 | a;
}

}  // namespace rt
