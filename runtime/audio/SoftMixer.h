#pragma once
#include <mutex>

#include "runtime/audio/AudioDevice.h"

namespace rt {

// A sample mixer for a real-time device: the device's thread calls render(),
// the game thread the AudioDevice operations; a mutex keeps them apart for a
// few microseconds at a time. Knows nothing of any sound library, so the SDL
// device is a thin shell around it and the mixing is testable without one.
//
// - Volumes above 1 amplify. The sum goes through a limiter that keeps it
//   under full scale: up to kLimit (0.85) every sample passes untouched, so
//   a sound playing alone sounds exactly as loud as its volume says (every
//   game sound at volume 1, and the loudest at 1.5, peaks below that);
//   louder sums are turned down smoothly (about 1 ms down, 100 ms back up:
//   untouched again about 1.2 s after the last loud moment)
//   and what gets past in the first moment is bent softly under kCeiling
//   (0.98), never clipped and never wrapped.
// - Positions are exact to the sample: a voice's position is the number of
//   clip frames it has mixed.
// - Clips at another rate than the output are resampled linearly.
// - Volume changes glide over about 5 ms and stops fade out over 3 ms, so a
//   fade's 100-ms steps and a stop in mid-sound do not click.
// - A voice started with a next-offset hint keeps playing from that offset
//   when it reaches its end (it is reported finished all the same); if the
//   game starts the same clip at that offset within 250 ms, the new voice
//   takes over the running one instead of starting after a gap. So a track
//   looped one play at a time by the game loops without a gap or
//   a click, though the game hears of the end only at the next frame.
class SoftMixer : public AudioDevice {
public:
    explicit SoftMixer(int outputRate = 44100, int outputChannels = 2);

    // Fills `frames` frames of interleaved float samples. Mixing thread only.
    void render(float* out, size_t frames);

    VoiceId start(std::shared_ptr<const AudioClip> clip, double offsetMs, double volume,
                  double nextOffsetHintMs = -1) override;
    double position(VoiceId id) const override;
    void setVolume(VoiceId id, double volume) override;
    void stop(VoiceId id) override;
    void stopAll() override;
    std::vector<VoiceId> takeFinished() override;

    static constexpr float kLimit = 0.85f;
    static constexpr float kCeiling = 0.98f;

    int outputRate() const { return rate_; }
    int outputChannels() const { return channels_; }
    // Voices still producing sound (playing, fading out after a stop, or
    // running on past their end for a loop).
    size_t activeVoices() const;

private:
    enum class State { Playing, Releasing, Continuing };
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        double pos = 0;   // in clip frames
        double step = 1;  // clip frames per output frame
        float gain = 0;
        float target = 0;
        State state = State::Playing;
        double hintFrames = -1;  // where to go on at the end; -1: stop there
        double continuedFrom = -1;
        size_t continuedFor = 0;  // output frames since the end (Continuing)
        int releaseLeft = 0;
    };
    Voice* find(VoiceId id);
    const Voice* find(VoiceId id) const;
    void release(Voice& v);
    // Mixes one voice into acc; false when it is done and can go.
    bool mixVoice(Voice& v, float* acc, size_t frames);
    // Brings the mixed sum under full scale, in place.
    void limit(float* out, size_t frames);

    const int rate_;
    const int channels_;
    const float glide_;
    const double attack_;
    const double recover_;
    double limiterGain_ = 1;  // mixing thread only
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    struct Finished {
        VoiceId id;
        double lengthMs;
    };
    std::vector<Finished> finished_;  // ended, not yet collected
    VoiceId nextId_ = 1;
};

}  // namespace rt
