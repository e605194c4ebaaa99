#pragma once
#include <memory>

#include "runtime/display/DisplayObject.h"

namespace rt {
class TextField;
}

namespace urno {

class Main;

// What the game, shop and data screens do alike each frame, written once
// for all three.
class SceneSteps {
public:
    // Offline earnings: one frame with the cover up (the banners paused),
    // then the payment (the banners back). True while the frame belongs to
    // them.
    static bool culcStep(Main& m, const rt::DisplayObjectPtr& culc_mc);
    // True when a fever can be started. The first time one ever can, it
    // chimes, and never again.
    static bool feverCheck(Main& m);
    // The gold and the gold per second in the info bar.
    static void reloadMoney(const std::shared_ptr<rt::TextField>& money_text, const Main& m);
    static void reloadMps(const std::shared_ptr<rt::TextField>& mps_text, const Main& m);
};

}  // namespace urno
