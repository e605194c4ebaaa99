#pragma once
#include <cstdint>
#include <string>

#include "game/PagePop.h"

namespace urno {

// One page of the tutorial; page n is frame n + 1 of its own timeline.
class TutoPop : public PagePop {
public:
    explicit TutoPop(const rt::Symbols& symbols);

    void _open(int32_t n);

    std::string className() const override { return "TutoPop"; }

protected:
    void closeThroughScreen(GameScene& screen) override;
};

}  // namespace urno
