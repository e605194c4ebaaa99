#pragma once
#include <nlohmann/json.hpp>

#include "runtime/audio/AudioClip.h"

namespace synth {

// Listening by numbers: levels, clipping, DC, and for a loop how big the
// step from its last sample to its loop start is beside the file's own steps.
struct Analysis {
    double lengthMs = 0;
    double peakDb = -200;
    double rmsDb = -200;
    size_t clipped = 0;   // samples at full scale
    double dc = 0;        // mean, in full-scale units
    double firstAbs = 0;  // |first sample|, |last sample| in full-scale units
    double lastAbs = 0;
    double seamStep = 0;     // |s[loopStart] - s[last]|, full-scale units
    double typicalStep = 0;  // 99.9th percentile of |s[i+1] - s[i]|
    double seamRmsDb = 0;    // level change across the seam (50 ms each side)
    double lufs = -200;      // loudness (K-weighted, 400-ms blocks above -70 LUFS)
    double lufsMax = -200;   // loudest 400-ms block: how loud a short effect sounds

    nlohmann::json toJson() const;
};

Analysis analyse(const rt::AudioClip& clip, double loopStartMs = -1);

}  // namespace synth
