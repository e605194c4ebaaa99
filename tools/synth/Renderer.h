#pragma once
#include "runtime/audio/AudioClip.h"
#include "tools/synth/Score.h"

namespace synth {

// Plays a score into 16-bit samples: every note is its own voice, mixed with
// the echo, folded round when the score loops (so its end runs into its
// loop start as if it went on playing), then scaled to the score's peak.
struct RenderOptions {
    int soloTrack = -1;           // only this track's notes
    double fixedScale = 0;        // > 0: this gain instead of the peak's
    double* usedScale = nullptr;  // receives the gain applied
};
rt::AudioClip render(const Score& score, const RenderOptions& options = {});

}  // namespace synth
