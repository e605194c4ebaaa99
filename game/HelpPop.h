#pragma once
#include <string>

#include "game/PagePop.h"

namespace urno {

// The page that explains fever time. While it is open the pot field and the
// fever clock stand still.
class HelpPop : public PagePop {
public:
    explicit HelpPop(const rt::Symbols& symbols) : PagePop(symbols, "HelpPop") {}

    void _open() {
        show();
        listenToClose();
    }

    std::string className() const override { return "HelpPop"; }

protected:
    void closeThroughScreen(GameScene& screen) override;
};

}  // namespace urno
