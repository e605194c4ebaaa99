#pragma once
#include <map>

#include "runtime/audio/AudioDevice.h"

namespace rt {

// The headless backend: silent, and its clock is virtual. Each voice's
// position is its start offset plus the virtual time passed since it
// started, up to the clip's length; a voice finishes when its position
// reaches the length. The app calls advance(frame period) once per frame
// period, then Audio::pump(), so a completion lands on the first frame
// boundary at or after the moment it is due, and a loop restarted in the
// completion handler starts there, as a real device would start it.
class VirtualAudioDevice : public AudioDevice {
public:
    VoiceId start(std::shared_ptr<const AudioClip> clip, double offsetMs, double volume,
                  double nextOffsetHintMs = -1) override;
    double position(VoiceId id) const override;
    void setVolume(VoiceId id, double volume) override;
    void stop(VoiceId id) override;
    void stopAll() override;
    std::vector<VoiceId> takeFinished() override;
    void advance(double ms) override;

    // Virtual ms since the device was made (compensated sum, so 24 advances
    // of 1000/24 make exactly 1000).
    double now() const { return now_; }
    double volume(VoiceId id) const;
    size_t voiceCount() const { return voices_.size(); }

private:
    struct Voice {
        double offsetMs = 0;
        double startedAt = 0;
        double lengthMs = 0;
        double volume = 1;
    };
    double positionOf(const Voice& v) const;

    std::map<VoiceId, Voice> voices_;  // ids ascend in start order
    VoiceId nextId_ = 1;
    double now_ = 0;
    double carry_ = 0;
};

}  // namespace rt
