#include "game/TutoPop.h"

#include "game/GameScene.h"
#include "game/Layout.h"

namespace urno {

TutoPop::TutoPop(const rt::Symbols& symbols) : PagePop(symbols, "TutoPop") {
    stop();
}

void TutoPop::_open(int32_t n) {
    show();
    gotoAndStop(n + 1);
    // A page may bring its own close button.
    close_btn = layout::child<rt::DisplayObject>(*this, "close_btn");
    listenToClose();
}

void TutoPop::closeThroughScreen(GameScene& screen) {
    screen.closeTutoPop();
}

}  // namespace urno
