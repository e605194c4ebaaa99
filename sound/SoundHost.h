#pragma once
#include <functional>

#include "runtime/display/Event.h"

namespace rt {
class Audio;
}

namespace urno {

// What the sound engine needs from outside the sound subsystem: the root
// `Main` (core/) and the store `MyFileObject` (store/), written elsewhere,
// plus a few runtime services that tests replace. Main fills one when it
// makes its SoundMaster:
//
//   SoundHost host;
//   host.chudanFlg = [this] { return chudanFlg; };
//   host.soundNg = [this] { /* so->data soundNg is 1 as an integer */ };
//   soundMaster = std::make_shared<SoundMaster>(host);
//
// The game's flags may be left empty (the default in brackets then holds);
// the clock, the frames and the audio are the runtime's, which Main hands in.
struct SoundHost {
    // Main.chudanFlg: 1 while the application is in the background. [0]
    std::function<int()> chudanFlg;
    // Whether the store's `soundNg` is 1 as an integer (the player turned
    // sound off). Read once, by the SoundMaster constructor. [false]
    std::function<bool()> soundNg;
    // The wall clock in ms since 1970, for MySound.lastPlayTime (the
    // loaded-SE cache evicts by it).
    std::function<double()> now;
    // Registers the engine's per-frame step among the per-frame listeners
    // (the private display object listening for ENTER_FRAME); the
    // engine does it once, when made, and removes it through the handle when
    // destroyed. Tests give one that keeps the step and run it themselves.
    std::function<rt::ListenerHandle(std::function<void()>)> addFrameListener;
    // The sound facility that makes assets and channels.
    rt::Audio* audio = nullptr;
};

}  // namespace urno
