#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt {

// A block of 32-bit ARGB pixels (straight alpha, 0xAARRGGBB). Atlas pages,
// placeholder pictures and rendered texts are all pixel buffers; renderers key
// their caches on id() and version().
class PixelBuffer {
public:
    PixelBuffer(int width, int height, uint32_t fill = 0);
    PixelBuffer(int width, int height, std::vector<uint32_t> pixels);
    // A backend may hand out pictures that say more of themselves (a web
    // page's sheet); everyone else sees the pixels.
    virtual ~PixelBuffer() = default;
    PixelBuffer(const PixelBuffer&) = default;
    PixelBuffer(PixelBuffer&&) = default;
    PixelBuffer& operator=(const PixelBuffer&) = default;
    PixelBuffer& operator=(PixelBuffer&&) = default;

    int width() const { return width_; }
    int height() const { return height_; }
    const uint32_t* data() const { return pixels_.data(); }
    uint32_t* mutableData() {
        ++version_;
        return pixels_.data();
    }
    uint32_t pixel(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    uint64_t id() const { return id_; }
    uint32_t version() const { return version_; }

private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
    uint64_t id_;
    uint32_t version_ = 0;
};

}  // namespace rt
