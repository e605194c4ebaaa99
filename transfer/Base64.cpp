/*
 * Turns bytes into padded base64 text and back, three bytes to four characters, through a 24-bit
 * group held in n. The encoder writes '=' only in the final group; the decoder accepts just that
 * form, so whatever it takes would encode back to the same text.
 */
#include "transfer/Base64.h"

namespace urno::transfer {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string base64Encode(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t n = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    size_t rest = bytes.size() - i;
    // One or two bytes are left over, and the missing low bytes stay zero in n: the single byte
    // 0x4D gives the sextets 19 and 16, so TQ==.
    if (rest) {
        uint32_t n = uint32_t(bytes[i]) << 16;
        if (rest == 2) n |= uint32_t(bytes[i + 1]) << 8;
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text) {
    if (text.size() % 4) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int pad = 0;
        // Padding counts only at the end of the last group; an '=' anywhere else reaches sextet,
        // which gives -1, and the whole text is refused.
        if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
        uint32_t n = 0;
        for (size_t k = 0; k < 4; ++k) {
            int v = k >= 4 - size_t(pad) ? 0 : sextet(text[i + k]);
            if (v < 0) return std::nullopt;
            n = (n << 6) | uint32_t(v);
        }
        // Bits the padding leaves over must be zero: else two texts would
        // carry the same bytes.
        if ((pad == 1 && (n & 0xff)) || (pad == 2 && (n & 0xffff))) return std::nullopt;
        out.push_back(uint8_t(n >> 16));
        // TQ== has pad 2 and n = 0x4D0000, so only the byte 0x4D comes out.
        if (pad < 2) out.push_back(uint8_t(n >> 8));
        if (pad < 1) out.push_back(uint8_t(n));
    }
    return out;
}

}  // namespace urno::transfer
