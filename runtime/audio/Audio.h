#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/audio/AudioDevice.h"
#include "runtime/audio/Sound.h"
#include "runtime/audio/SoundChannel.h"

namespace rt {

class EventLog;
class Library;

// The sound facility of the runtime: embedded sounds by class name, their
// playbacks, completions on the game thread, silencing everything, and the
// ambient mode. Everything here runs on the game thread.
//
// The runtime owns one (Runtime::audio), looking sounds up in its library.
// Wiring (done once, by the host the boot installs):
//   - Pick a backend: audio.setDevice(SdlAudioDevice::open()) for the
//     window (fall back to a VirtualAudioDevice when it gives nullptr), a
//     VirtualAudioDevice for --headless. Until then a VirtualAudioDevice is
//     in place, so tests need no setup.
//   - Between frames, once per frame period of `ms`:
//         audio.advance(ms);   // moves the virtual device; no-op on SDL
//         audio.pump();        // delivers completions
//     The runner calls advance with its exact frame period (1000/24).
class Audio {
public:
    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Replaces the backend; every playback of the old one is stopped first.
    // nullptr installs a VirtualAudioDevice (a window without a sound card).
    void setDevice(std::shared_ptr<AudioDevice> device);
    AudioDevice& device() { return *device_; }

    // Where sounds are looked up (the runtime's library; tests set their
    // own); none: no sound exists. Not owned.
    void setLibrary(const Library* library) { library_ = library; }
    // Where the sounds started and stopped are reported (the runtime's
    // event log); none: nowhere. Not owned.
    void setEvents(EventLog* events) { events_ = events; }
    EventLog* events() const { return events_; }

    // An instance of the sound asset `className`, decoded on first need and
    // shared while any instance of it lives. nullptr when the library has
    // no such sound or its file does not decode.
    std::shared_ptr<Sound> createSound(const std::string& className);

    // Where a sound's samples come from when it is first needed: its WAV
    // file, unless a source is set (the browser page renders its scores
    // instead of carrying WAV files). nullptr from the source: no sound.
    using ClipSource = std::function<std::shared_ptr<const AudioClip>(const std::string& className)>;
    void setClipSource(ClipSource source) { clipSource_ = std::move(source); }

    void advance(double ms) { device_->advance(ms); }
    // Delivers the completions that the device reported since the last call,
    // in the order the playbacks ended. Handlers may start and stop sounds.
    void pump();

    // Stops every playback at once; none of them completes.
    void stopAll();

    // The ambient playback mode of phones; a no-op on the desktop devices.
    void setAmbient(bool on);

    // The player's gain of a bus, 0..1 (1 unless set): it scales what the
    // device plays, playing sounds at once; the volumes the game sets and
    // reads stay its own.
    void setBusGain(AudioBus bus, double gain);
    double busGain(AudioBus bus) const { return busGains_[static_cast<size_t>(bus)]; }
    bool ambient() const { return ambient_; }

private:
    friend class Sound;
    friend class SoundChannel;
    std::shared_ptr<SoundChannel> startChannel(const std::shared_ptr<const AudioClip>& clip, double startMs,
                                               double volume, double nextStartHintMs, AudioBus bus);
    void stopChannel(SoundChannel& channel);
    double channelPosition(const SoundChannel& channel) const;
    void setChannelVolume(SoundChannel& channel, double volume);

    std::shared_ptr<AudioDevice> device_;
    const Library* library_ = nullptr;
    EventLog* events_ = nullptr;
    ClipSource clipSource_;
    bool ambient_ = false;
    std::array<double, 2> busGains_{1, 1};
    std::map<std::string, std::weak_ptr<const AudioClip>> decoded_;
    std::map<AudioDevice::VoiceId, std::weak_ptr<SoundChannel>> channels_;
};

}  // namespace rt
