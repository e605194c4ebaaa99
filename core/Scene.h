#pragma once
#include <string>

#include "runtime/display/MovieClip.h"

namespace urno {

class Main;

// What every screen (GameScene, ShopScene, DataScene) offers Main. A screen
// is a display container built from its layout; Main builds a fresh one at
// every switch and drops it at the next.
class Scene : public rt::MovieClip {
public:
    using rt::MovieClip::MovieClip;

    // Attaches the input handlers, hides the loading cover, starts banners
    // and music; from now on play_loop works.
    virtual void _start() = 0;
    // Every frame while the screen exists (does nothing before _start).
    virtual void play_loop() = 0;
    // Detaches every handler, stops banners, closes popups.
    virtual void _remove() = 0;
    virtual void reloadMoney() {}
    virtual void reloadMps() {}
    virtual void startAd() {}
    virtual void stopAd() {}
    // Game screen only: suspend and resume hooks.
    virtual void _onDeactivate() {}
    virtual void _onActivate() {}
};

}  // namespace urno
