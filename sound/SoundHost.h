#pragma once
#include <cstdint>
#include <functional>

#include "runtime/display/Event.h"

namespace rt {
class Audio;
}

namespace urno {

// What the sound engine needs from outside the sound subsystem: the root
// `Main` (core/) and the store `MyFileObject` (store/), written elsewhere,
// plus the runtime services it runs on (the clock, the frames, the audio).
// Main implements it; the sound tests give their own, on a virtual clock
// and a silent mixer. The engine keeps the host for as long as it lives.
class SoundHost {
public:
    virtual ~SoundHost() = default;

    // Main.chudanFlg: 1 while the application is in the background.
    virtual int32_t soundChudanFlg() const = 0;
    // Whether the store's `soundNg` is 1 as an integer (the player turned
    // sound off). Read once, by the SoundMaster constructor.
    virtual bool soundNgSaved() const = 0;
    // The wall clock in ms since 1970, for MySound.lastPlayTime (the
    // loaded-SE cache evicts by it).
    virtual double soundWallMs() const = 0;
    // Registers the engine's per-frame step among the per-frame listeners;
    // the engine does it once, when made, and removes it through the handle
    // when destroyed.
    virtual rt::ListenerHandle addSoundFrameListener(std::function<void()> step) = 0;
    // The sound facility that makes assets and channels.
    virtual rt::Audio& soundAudio() = 0;
};

}  // namespace urno
