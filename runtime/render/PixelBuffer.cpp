/*
 * Builds pixel buffers from a fill colour or a ready-made vector, each taking its id from one
 * shared atomic counter.
 */
#include "runtime/render/PixelBuffer.h"

#include <atomic>

namespace rt {

namespace {
// Starting at 1 leaves 0 free, which FrameDiff's keys use for solid fills.
std::atomic<uint64_t> nextId{1};
}

PixelBuffer::PixelBuffer(int width, int height, uint32_t fill)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0), fill),
      id_(nextId++) {}

PixelBuffer::PixelBuffer(int width, int height, std::vector<uint32_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)), id_(nextId++) {
    // A short vector is padded with zero pixels, a long one cut.
    pixels_.resize(static_cast<size_t>(width > 0 ? width : 0) * static_cast<size_t>(height > 0 ? height : 0));
}

}  // namespace rt
