/*
 * Rounds stage lengths to pixels and colours a text's coverage map into a pixel buffer.
 * composeTextCoverage first spreads the coverage into a second map for the outline, when the style
 * has one, then blends the two pixel by pixel with the text on top.
 */
#include "runtime/text/TextCoverage.h"

#include <algorithm>
#include <cmath>

namespace rt {

int textPixels(double units, double scale, int minimum) {
    double v = units * scale;
    if (!std::isfinite(v)) return minimum;
    // Clamped before rounding, so that the result fits an int however large the product is.
    return std::max(minimum, static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6))));
}

std::shared_ptr<PixelBuffer> composeTextCoverage(const std::vector<uint8_t>& fill, int boxW, int boxH,
                                                 const TextStyle& style, double pixelScale) {
    auto out = std::make_shared<PixelBuffer>(boxW, boxH, 0);
    // The outline: the text's coverage spread over every offset within the
    // thickness (a disc), drawn under the text.
    std::vector<uint8_t> edge;
    if (style.outline > 0) {
        const int o = textPixels(style.outline, pixelScale, 1);
        edge.assign(fill.size(), 0);
        for (int dy = -o; dy <= o; ++dy)
            for (int dx = -o; dx <= o; ++dx) {
                // The extra o rounds the disc out: with o = 1 the limit is 2 and the corners are
                // in, with o = 2 it is 6, so (2, 1) is in and (2, 2) is out.
                if (dx * dx + dy * dy > o * o + o) continue;
                // The bounds keep both y and y - dy inside the box; the loop over x does the same
                // for columns. Taking the maximum below keeps overlapping copies from adding up.
                for (int y = std::max(0, dy); y < std::min(boxH, boxH + dy); ++y) {
                    const uint8_t* srow = &fill[static_cast<size_t>(y - dy) * static_cast<size_t>(boxW)];
                    uint8_t* drow = &edge[static_cast<size_t>(y) * static_cast<size_t>(boxW)];
                    for (int x = std::max(0, dx); x < std::min(boxW, boxW + dx); ++x)
                        drow[x] = std::max(drow[x], srow[x - dx]);
                }
            }
    }

    uint32_t* p = out->mutableData();
    const uint32_t fc = style.color & 0xFFFFFF, oc = style.outlineColor & 0xFFFFFF;
    for (size_t i = 0; i < fill.size(); ++i) {
        uint32_t af = fill[i];
        uint32_t ao = edge.empty() ? 0 : edge[i];
        // Pixels with nothing to blend end here. Past this point ao is above 0 and af below 255,
        // so a255 is not 0 and can be divided by.
        if (ao == 0 || af == 255) {
            p[i] = af ? (af << 24 | fc) : 0;
            continue;
        }
        // Text over outline, straight alpha.
        uint32_t aw = ao * (255 - af);  // outline weight, x255
        uint32_t a255 = af * 255 + aw;  // result alpha, x255
        auto ch = [&](int shift) {
            uint32_t v = (((fc >> shift) & 255) * af * 255 + ((oc >> shift) & 255) * aw + a255 / 2) / a255;
            return std::min<uint32_t>(v, 255);
        };
        p[i] = ((a255 + 127) / 255) << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
    }
    return out;
}

}  // namespace rt
