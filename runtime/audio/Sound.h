#pragma once
#include <memory>
#include <string>

#include "runtime/audio/AudioClip.h"

namespace rt {

class Audio;
class SoundChannel;

// An instance of an embedded sound asset (Audio::createSound). Holding it
// keeps the decoded clip in memory; the last one released frees it.
class Sound {
public:
    Sound(Audio* audio, std::string className, std::shared_ptr<const AudioClip> clip)
        : audio_(audio), className_(std::move(className)), clip_(std::move(clip)) {}

    const std::string& className() const { return className_; }
    // Length in ms, from the decoded file.
    double length() const { return clip_->lengthMs(); }

    // Plays once from `startMs` at `volume` (0..2.5). `nextStartHintMs` >= 0:
    // the caller will start this sound again from there when this playback
    // completes (it loops one play at a time); a real-time device then keeps
    // the sound going over the gap. Never nullptr.
    std::shared_ptr<SoundChannel> play(double startMs = 0, double volume = 1, double nextStartHintMs = -1,
                                       AudioBus bus = AudioBus::Effects);

    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }

private:
    Audio* audio_;
    std::string className_;
    std::shared_ptr<const AudioClip> clip_;
};

}  // namespace rt
