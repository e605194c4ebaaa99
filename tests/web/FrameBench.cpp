/*
 * Writes progress fields straight into the running Main, then has it go to the game screen;
 * without a Main it does nothing.
 */
#include "tests/web/FrameBench.h"

#include "core/Main.h"

namespace urno_web_test {

void fillGameScreen() {
    urno::Main* main = urno::Main::getInstance();
    if (!main) return;
    main->tutoFlg = 5;
    main->bossModeFlg = 1;
    main->opPlayFlg = 1;
    for (size_t f = 0; f < 14; ++f) {
        main->floorOpenFlgArray[f] = 1;
        main->souchiNumArray[f] = 27;
    }
    main->culcAllMps();
    main->toGame();
}

}  // namespace urno_web_test
