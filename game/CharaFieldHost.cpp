/*
 * Forwards sound, balance, promotion and interstitial requests to the Main singleton, looked up
 * afresh on each call; with no instance, the void requests are silently dropped.
 */
#include "game/CharaFieldHost.h"

#include "core/Main.h"

namespace urno {

void CharaFieldHost::playSE(const std::string& name) {
    if (Main* m = Main::getInstance()) m->playSE(name);
}

double CharaFieldHost::getMoney() const {
    Main* m = Main::getInstance();
    // Callers can't tell a missing Main from a real balance of 0.
    return m ? m->money : 0;
}

void CharaFieldHost::openCrossPromotion(int32_t slot) {
    if (Main* m = Main::getInstance()) m->openCrossPromotion(slot);
}

void CharaFieldHost::interLoadPlay() {
    if (Main* m = Main::getInstance()) m->interLoadPlay();
}

}  // namespace urno
