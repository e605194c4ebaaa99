/*
 * Closes the help page by handing over to the screen's closeHelpPop.
 */
#include "game/HelpPop.h"

#include "game/GameScene.h"

namespace urno {

void HelpPop::closeThroughScreen(GameScene& screen) {
    screen.closeHelpPop();
}

}  // namespace urno
