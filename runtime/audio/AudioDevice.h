#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/audio/AudioClip.h"

namespace rt {

// The mixer's two buses: each playback sounds on one, and each bus has the
// player's gain (0..1) over the volumes the game asks for.
enum class AudioBus { Effects, Music };

// The audio backend: something that plays clips. Two implement it: the SDL
// device (runtime/backend/sdl/SdlAudioDevice, mixing in SDL's callback thread
// through SoftMixer) and the headless VirtualAudioDevice, whose voices move
// only with advance(). The app picks one and hands it to Audio::setDevice.
//
// Voices are numbered; a number is never reused. Every call is made from the
// game thread. A device may mix on a thread of its own, but it never calls
// back: the game collects finished voices with takeFinished() between frames
// (Audio::pump does that).
class AudioDevice {
public:
    using VoiceId = uint64_t;

    virtual ~AudioDevice() = default;

    // Plays `clip` once from `offsetMs` at `volume` (0..2.5: above 1
    // amplifies; the mix is clipped, never wrapped). An offset at or past the
    // end finishes at once. `nextOffsetHintMs` >= 0 tells a real-time device
    // that the game will most likely start the same clip again from there as
    // soon as this voice finishes (a loop done one play at a time); such a
    // device may keep the sound going across the gap. Positions and
    // completions are unaffected by the hint.
    virtual VoiceId start(std::shared_ptr<const AudioClip> clip, double offsetMs, double volume,
                          double nextOffsetHintMs = -1) = 0;

    // Position in the clip in ms. Stopped, unknown and collected (finished
    // and handed out by takeFinished) voices give 0: Audio keeps the final
    // position of its channels itself.
    virtual double position(VoiceId id) const = 0;
    virtual void setVolume(VoiceId id, double volume) = 0;
    // Stopping a voice that finished (or is unknown) is harmless.
    virtual void stop(VoiceId id) = 0;
    virtual void stopAll() = 0;

    // Voices that reached their end since the last call, in the order they
    // ended. A stopped voice is never reported.
    virtual std::vector<VoiceId> takeFinished() = 0;

    // Virtual time: the headless device moves its voices by `ms`; a real
    // device ignores it (its clock is the sound card's).
    virtual void advance(double ms) {}

    // The ambient playback mode of phones (mixes with other apps, obeys the
    // silent switch). Nothing to do on a desktop.
    virtual void setAmbient(bool on) {}

    // Highest volume a voice accepts.
    static constexpr double kMaxVolume = 2.5;
    static double clampVolume(double v) {
        if (!(v > 0)) return 0;  // NaN too
        return v > kMaxVolume ? kMaxVolume : v;
    }
};

}  // namespace rt
