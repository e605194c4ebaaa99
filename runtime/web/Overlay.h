#pragma once
#include "runtime/display/DisplayObjectContainer.h"

namespace rt {

class Stage;

// Things of the runtime itself that stand on the stage above the game, as
// native views do on a phone: the web views' layer and the full-screen test
// ads. They keep to the front of the stage in order of their level, higher
// in front, whatever the game adds to the stage later.
class Overlay : public Sprite {
public:
    explicit Overlay(int level) : level_(level) {}
    int level() const { return level_; }
    std::string className() const override { return "Overlay"; }

    // Moves every overlay on the stage behind none but higher overlays.
    static void keepOnTop(Stage& stage);

private:
    int level_;
};

}  // namespace rt
