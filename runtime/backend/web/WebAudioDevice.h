#pragma once
#include <memory>
#include <vector>

#include "runtime/audio/SoftMixer.h"

namespace rt {

// Sound in the page: our own mixer, pulled by Web Audio. A
// ScriptProcessorNode asks for blocks on the page's thread, where the game
// runs too (an AudioWorklet would need the mixer on another thread, which
// this build does not have). Browsers start audio only after a touch: the
// first pointer press unlocks it; until then voices run silently with their
// positions still moving. A hidden page suspends the output.
class WebAudioDevice : public SoftMixer {
public:
    // The device at the page's output rate (the mixer resamples clips).
    static std::shared_ptr<WebAudioDevice> open();
    static WebAudioDevice* current();

    void unlock();
    void setSuspended(bool suspended);
    // One block for the page: interleaved stereo floats.
    const float* block(size_t frames);
    // Called every tick: while the page's output does not run (locked or
    // suspended), mixes into nothing what real time would have played, so
    // positions and completions go on as with sound.
    void keepTime(double nowMs);

private:
    explicit WebAudioDevice(int rate) : SoftMixer(rate, 2) {}
    std::vector<float> buf_;
    double lastMs_ = -1;
};

} // namespace rt
