#pragma once
#include <functional>
#include <memory>

#include "runtime/audio/AudioDevice.h"

namespace rt {

class Audio;

// One playback of a Sound, as Sound::play returns it. Lives on the game
// thread. Once stopped or complete it stays readable (its last position and
// volume) but does nothing more.
class SoundChannel {
public:
    // Position in the sound in ms (it counts from the sound's start, not
    // from where this playback started); frozen when stopped or complete.
    double position() const;
    double volume() const { return volume_; }
    // 0..2.5; above 1 amplifies.
    void setVolume(double volume);
    void stop();
    bool active() const { return state_ == State::Playing; }
    // The device's voice number.
    AudioDevice::VoiceId id() const { return id_; }

    // Called once, on the game thread between frames (from Audio::pump),
    // when the playback reaches the end of the sound. Not called after stop.
    void onComplete(std::function<void()> handler) { onComplete_ = std::move(handler); }

    SoundChannel(Audio* audio, AudioDevice::VoiceId id, double volume) : audio_(audio), id_(id), volume_(volume) {}

private:
    friend class Audio;
    enum class State { Playing, Stopped, Complete };
    Audio* audio_;
    AudioDevice::VoiceId id_;
    double volume_;
    AudioBus bus_ = AudioBus::Effects;
    double finalPosition_ = 0;
    double lengthMs_ = 0;
    State state_ = State::Playing;
    std::function<void()> onComplete_;
};

}  // namespace rt
