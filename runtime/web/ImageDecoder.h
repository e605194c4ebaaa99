#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "runtime/render/PixelBuffer.h"

namespace rt {

// What a picture's header says, read without decoding anything.
struct ImageHeader {
    enum class Format { Unknown, Png, Jpeg, Gif, Webp };
    Format format = Format::Unknown;
    // The largest pixel block the decoder will allocate for the first
    // picture (for a GIF: its screen and its first frame).
    uint32_t width = 0, height = 0;
};

// Reads the format and the dimensions from the first bytes of a PNG, JPEG,
// GIF or WebP file. Unknown or damaged headers give Format::Unknown.
ImageHeader readImageHeader(std::string_view bytes);

// Turns the bytes of a picture fetched from the network into pixels. A
// backend supplies one (a library every desktop trusts) to the runtime's web
// views (WebViews); without one no picture is decoded. Decoders are called
// from whatever process lays pages out, one picture at a time.
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    // `header` has been read and bounded already; nullptr when the bytes
    // cannot be decoded.
    virtual std::shared_ptr<PixelBuffer> decode(std::string_view bytes, const ImageHeader& header) = 0;
};

// A network picture: the header is read first and pictures of more than
// `maxPixels` pixels are refused before a byte of them is decoded. Without
// a decoder, nothing.
std::shared_ptr<PixelBuffer> decodeImage(ImageDecoder* decoder, std::string_view bytes, size_t maxPixels = 2048 * 2048);

}  // namespace rt
