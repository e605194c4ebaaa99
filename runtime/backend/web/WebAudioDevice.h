#pragma once
#include <memory>
#include <vector>

#include "runtime/audio/SoftMixer.h"

namespace rt {

// Sound in the page: our own mixer, pulled by the page's Web Audio output
// (web/shell/audio.js: an AudioWorklet fed with blocks from this thread, or
// a ScriptProcessorNode where no worklet exists). Browsers start audio only
// inside a user gesture; the page's own gesture handlers start it, and until
// it runs voices run silently with their positions still moving. A hidden
// page suspends the output.
class WebAudioDevice : public SoftMixer {
public:
    // The device at the page's output rate (the mixer resamples clips).
    // The page's output pulls from it while it lives.
    static std::shared_ptr<WebAudioDevice> open();
    ~WebAudioDevice() override;

    // A press reached the game: try to start the output (the page's gesture
    // handlers do the real work; this is a retry that costs nothing).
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

}  // namespace rt
