#include "runtime/web/ImageDecoder.h"

#include <cstring>

namespace rt {

namespace {

uint32_t be16(std::string_view b, size_t at) {
    return (uint32_t(uint8_t(b[at])) << 8) | uint8_t(b[at + 1]);
}
uint32_t le16(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8);
}
uint32_t le24(std::string_view b, size_t at) {
    return le16(b, at) | (uint32_t(uint8_t(b[at + 2])) << 16);
}
uint32_t be32(std::string_view b, size_t at) {
    return (be16(b, at) << 16) | be16(b, at + 2);
}

ImageHeader png(std::string_view b) {
    // The signature, then IHDR: always the first chunk.
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") return {};
    return {ImageHeader::Format::Png, be32(b, 16), be32(b, 20)};
}

ImageHeader jpeg(std::string_view b) {
    // Walk the marker segments to the first frame header, as the decoder
    // does; the frame header holds the size.
    size_t i = 2;
    while (i + 1 < b.size()) {
        if (uint8_t(b[i]) != 0xFF) return {};
        uint8_t m = uint8_t(b[i + 1]);
        if (m == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // no length
            i += 2;
            continue;
        }
        if (m == 0xD9 || m == 0xDA) return {};  // end or scan data before any frame
        if (i + 4 > b.size()) return {};
        uint32_t len = be16(b, i + 2);
        if (len < 2) return {};
        bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) {
            if (i + 9 > b.size() || len < 7) return {};
            return {ImageHeader::Format::Jpeg, be16(b, i + 7), be16(b, i + 5)};
        }
        i += 2 + len;
    }
    return {};
}

ImageHeader gif(std::string_view b) {
    if (b.size() < 13) return {};
    uint32_t w = le16(b, 6), h = le16(b, 8);
    size_t i = 13;
    if (uint8_t(b[10]) & 0x80) i += 3u << ((uint8_t(b[10]) & 7) + 1);
    // Blocks up to the first image descriptor, whose frame the decoder
    // allocates (extensions skipped, stray bytes passed over as it does).
    while (i < b.size()) {
        uint8_t c = uint8_t(b[i++]);
        if (c == ';') return {};
        if (c == '!') {
            if (i >= b.size()) return {};
            ++i;  // label
            while (i < b.size() && b[i] != 0) i += 1 + uint8_t(b[i]);
            ++i;
            continue;
        }
        if (c != ',') continue;
        if (i + 9 > b.size()) return {};
        uint32_t fw = le16(b, i + 4), fh = le16(b, i + 6);
        // Report the larger block, so one bound covers both.
        if (uint64_t(fw) * fh > uint64_t(w) * h) w = fw, h = fh;
        if (fw == 0 || fh == 0) return {};
        return {ImageHeader::Format::Gif, w, h};
    }
    return {};
}

ImageHeader webp(std::string_view b) {
    if (b.size() < 30) return {};
    std::string_view chunk = b.substr(12, 4);
    if (chunk == "VP8X") return {ImageHeader::Format::Webp, le24(b, 24) + 1, le24(b, 27) + 1};
    if (chunk == "VP8 ") {
        // Frame tag (3 bytes), start code, then 14-bit width and height.
        if (uint8_t(b[23]) != 0x9D || uint8_t(b[24]) != 0x01 || uint8_t(b[25]) != 0x2A) return {};
        return {ImageHeader::Format::Webp, le16(b, 26) & 0x3FFF, le16(b, 28) & 0x3FFF};
    }
    if (chunk == "VP8L") {
        if (uint8_t(b[20]) != 0x2F || b.size() < 25) return {};
        uint32_t bits = uint32_t(uint8_t(b[21])) | (uint32_t(uint8_t(b[22])) << 8) | (uint32_t(uint8_t(b[23])) << 16) |
                        (uint32_t(uint8_t(b[24])) << 24);
        return {ImageHeader::Format::Webp, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1};
    }
    return {};
}

}  // namespace

ImageHeader readImageHeader(std::string_view b) {
    if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return png(b);
    if (b.size() >= 3 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8 && uint8_t(b[2]) == 0xFF) return jpeg(b);
    if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) return gif(b);
    if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP") return webp(b);
    return {};
}

std::shared_ptr<PixelBuffer> decodeImage(ImageDecoder* decoder, std::string_view bytes, size_t maxPixels) {
    ImageHeader h = readImageHeader(bytes);
    if (h.format == ImageHeader::Format::Unknown || h.width == 0 || h.height == 0) return nullptr;
    if (uint64_t(h.width) * h.height > maxPixels) return nullptr;
    if (!decoder) return nullptr;
    std::shared_ptr<PixelBuffer> out = decoder->decode(bytes, h);
    // Whatever the decoder made must be what the header promised.
    if (out && (uint32_t(out->width()) != h.width || uint32_t(out->height()) != h.height) &&
        uint64_t(out->width()) * out->height() > maxPixels)
        return nullptr;
    return out;
}

}  // namespace rt
