/*
 * Shrinks pictures with weights worked out once per pair of sizes. setup() must come first: it has
 * axis() build, for columns and rows separately, the run of source pixels behind each target pixel
 * and their shares. scale() then multiplies column and row shares for each pixel, and targetOf()
 * tells which target pixels a changed source region reaches.
 */
#include "runtime/render/AreaScaler.h"

#include <algorithm>
#include <cmath>

namespace rt {

void AreaScaler::axis(int s, int t, std::vector<Tap>& taps, std::vector<uint32_t>& weights) {
    taps.assign(static_cast<size_t>(std::max(t, 0)), Tap{});
    weights.clear();
    if (s <= 0 || t <= 0) return;
    const double k = static_cast<double>(s) / t;  // source pixels per target pixel
    for (int d = 0; d < t; ++d) {
        // Target pixel d covers the source span [a, b). From 5 to 2 pixels k is 2.5, so pixel 0
        // covers 0 to 2.5 and takes source pixels 0, 1 and 2.
        const double a = d * k, b = std::min((d + 1) * k, static_cast<double>(s));
        Tap& tap = taps[static_cast<size_t>(d)];
        tap.first = std::min(static_cast<int>(a), s - 1);
        const int last = std::clamp(static_cast<int>(std::ceil(b)) - 1, tap.first, s - 1);
        tap.count = last - tap.first + 1;
        tap.weights = static_cast<int>(weights.size());
        uint32_t sum = 0, biggest = 0;
        size_t big = weights.size();
        for (int i = tap.first; i <= last; ++i) {
            double cover = std::min<double>(i + 1, b) - std::max<double>(i, a);
            auto w = static_cast<uint32_t>(std::lround(std::max(cover, 0.0) / (b - a) * 256));
            if (w > biggest) biggest = w, big = weights.size();
            weights.push_back(w);
            sum += w;
        }
        // Rounding goes to the biggest share, so the weights make exactly 1.
        weights[big] = weights[big] + 256 - sum;
    }
}

void AreaScaler::setup(int sw, int sh, int tw, int th) {
    if (sw == sw_ && sh == sh_ && tw == tw_ && th == th_) return;
    sw_ = sw, sh_ = sh, tw_ = tw, th_ = th;
    axis(sw, tw, xs_, wx_);
    axis(sh, th, ys_, wy_);
}

PixelRect AreaScaler::targetOf(const PixelRect& r) const {
    if (sw_ <= 0 || sh_ <= 0) return {};
    // Low edges round down and high edges up, so partly covered pixels count: from 5 to 2, source
    // columns 1 to 3 give floor(0.4) = 0 and ceil(1.2) = 2.
    auto lo = [](int v, int s, int t) {
        return std::clamp(static_cast<int>(std::floor(static_cast<double>(v) * t / s)), 0, t);
    };
    auto hi = [](int v, int s, int t) {
        return std::clamp(static_cast<int>(std::ceil(static_cast<double>(v) * t / s)), 0, t);
    };
    return {lo(r.x0, sw_, tw_), lo(r.y0, sh_, th_), hi(r.x1, sw_, tw_), hi(r.y1, sh_, th_)};
}

void AreaScaler::scale(const PixelBuffer& src, uint32_t* out, int pitch, const PixelRect& region) const {
    // A picture of another size than setup() was given would be read with the wrong taps, so `out`
    // is left untouched.
    if (src.width() != sw_ || src.height() != sh_) return;
    const int x0 = std::max(region.x0, 0), x1 = std::min(region.x1, tw_);
    const int y0 = std::max(region.y0, 0), y1 = std::min(region.y1, th_);
    const uint32_t* s = src.data();
    for (int y = y0; y < y1; ++y) {
        const Tap& ty = ys_[static_cast<size_t>(y)];
        uint32_t* row = out + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        for (int x = x0; x < x1; ++x) {
            const Tap& tx = xs_[static_cast<size_t>(x)];
            uint32_t sum[4] = {0, 0, 0, 0};  // blue, green, red, alpha, times 65536
            for (int j = 0; j < ty.count; ++j) {
                const uint32_t* in = s + static_cast<size_t>(ty.first + j) * static_cast<size_t>(sw_) + tx.first;
                const uint32_t* w = wx_.data() + tx.weights;
                const uint32_t wj = wy_[static_cast<size_t>(ty.weights + j)];
                for (int i = 0; i < tx.count; ++i) {
                    // Each axis sums to 256, so the products sum to 65536 and a channel reaches at
                    // most 255 * 65536, which fits 32 bits.
                    const uint32_t wij = w[i] * wj, p = in[i];
                    for (int c = 0; c < 4; ++c) sum[c] += ((p >> (8 * c)) & 255) * wij;
                }
            }
            // Adding 32768, half of 65536, rounds to the nearest value.
            auto ch = [&](int c) { return std::min<uint32_t>((sum[c] + 32768) >> 16, 255); };
            const uint32_t b = ch(0), g = ch(1), r = ch(2), a = ch(3);
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
}

}  // namespace rt
