#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt {

// Decoded sound: interleaved 16-bit samples. Shared read-only between the
// game thread and the mixing thread, so it never changes once made.
struct AudioClip {
    int sampleRate = 44100;
    int channels = 1;
    std::vector<int16_t> samples;

    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double lengthMs() const { return sampleRate > 0 ? static_cast<double>(frames()) * 1000.0 / sampleRate : 0.0; }
};

}  // namespace rt
