#pragma once
#include <cstdint>
#include <vector>

#include "runtime/render/FrameDiff.h"
#include "runtime/render/PixelBuffer.h"

namespace rt {

// Shrinks a picture by area averaging: each target pixel is the average of
// the source pixels it covers, weighted by how much of each it covers. Thin
// strokes of text survive any scale below 1 (dimmer, never dropped), which
// point sampling and a plain linear filter cannot promise.
class AreaScaler {
public:
    // A source of sw x sh pixels to a target of tw x th (no larger).
    void setup(int sw, int sh, int tw, int th);
    int targetWidth() const { return tw_; }
    int targetHeight() const { return th_; }
    // The target pixels touched by a region of the source.
    PixelRect targetOf(const PixelRect& source) const;
    // Computes the target pixels of `region` (target coordinates) into
    // `out`, a target-sized block of pixels with rows `pitch` pixels apart.
    void scale(const PixelBuffer& src, uint32_t* out, int pitch, const PixelRect& region) const;

private:
    struct Tap {
        int first = 0, count = 0;  // source pixels [first, first + count)
        int weights = 0;           // index of count weights in weights_, summing to 256
    };
    static void axis(int s, int t, std::vector<Tap>& taps, std::vector<uint32_t>& weights);
    int sw_ = 0, sh_ = 0, tw_ = 0, th_ = 0;
    std::vector<Tap> xs_, ys_;
    std::vector<uint32_t> wx_, wy_;
};

}  // namespace rt
