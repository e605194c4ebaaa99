#pragma once
#include "runtime/display/MovieClip.h"

namespace urno {

class AdHost;

// The short lead-in that covers the switch to an interstitial: 18 frames,
// 1 at rest, 2 to 10 in, 11 held, 12 to 18 out. At frame 18 it stops, sets
// its `_mc._effectMC` back to frame 1 and takes itself off the root.
class InterLoadMC : public rt::MovieClip {
public:
    explicit InterLoadMC(AdHost* main);
    std::string className() const override { return "InterLoadMC"; }

    static constexpr int kFrames = 18;

private:
    AdHost* main_;
};

}  // namespace urno
