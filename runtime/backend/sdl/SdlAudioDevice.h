#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/audio/SoftMixer.h"

namespace rt {

// The window's audio backend: an SDL2 audio device at 44.1 kHz stereo whose
// callback thread renders a SoftMixer. All AudioDevice calls go to the mixer
// (game thread); SDL only pulls samples.
class SdlAudioDevice : public AudioDevice {
public:
    // Opens the default output device; nullptr (and *error) when there is
    // none, in which case the app keeps a VirtualAudioDevice and advances it
    // with real time, so completions and loops still happen.
    static std::shared_ptr<SdlAudioDevice> open(std::string* error = nullptr);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    VoiceId start(std::shared_ptr<const AudioClip> clip, double offsetMs, double volume,
                  double nextOffsetHintMs = -1) override {
        return mixer_.start(std::move(clip), offsetMs, volume, nextOffsetHintMs);
    }
    double position(VoiceId id) const override { return mixer_.position(id); }
    void setVolume(VoiceId id, double volume) override { mixer_.setVolume(id, volume); }
    void stop(VoiceId id) override { mixer_.stop(id); }
    void stopAll() override { mixer_.stopAll(); }
    std::vector<VoiceId> takeFinished() override { return mixer_.takeFinished(); }

    SoftMixer& mixer() { return mixer_; }

private:
    SdlAudioDevice() = default;
    static void callback(void* self, uint8_t* stream, int len);

    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;
    uint32_t device_ = 0;
    SoftMixer mixer_{kRate, kChannels};
};

}  // namespace rt
