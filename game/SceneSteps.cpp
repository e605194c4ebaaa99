/*
 * Per-frame steps that hold no state of their own: the progress lives in Main's flags, so
 * whichever screen calls next carries on from there.
 */
#include "game/SceneSteps.h"

#include "core/Main.h"
#include "core/MyUtil.h"
#include "game/Layout.h"
#include "game/TextFit.h"
#include "runtime/display/TextField.h"

namespace urno {

// culcFlg goes 1, 2, 3 over two calls, so the cover is up for a frame before the payment is worked
// out. Other values return false.
bool SceneSteps::culcStep(Main& m, const rt::DisplayObjectPtr& culc_mc) {
    if (m.culcFlg == 1) {
        layout::setVisible(culc_mc, true);
        m.culcFlg = 2;
        m.ad_chudan_all();
        return true;
    }
    if (m.culcFlg == 2) {
        m.culcTimeMoney();
        m.culcFlg = 3;
        layout::setVisible(culc_mc, false);
        m.ad_active_all();
        return true;
    }
    return false;
}

bool SceneSteps::feverCheck(Main& m) {
    if (!m.checkFeverTime()) return false;
    if (m.feverInfoFlg == 0) {
        // Saved at once, so the chime stays a one-time event.
        m.feverInfoFlg = 1;
        m.saveFeverInfoFlg();
        m.playSE("infoSound");
    }
    return true;
}

void SceneSteps::reloadMoney(const std::shared_ptr<rt::TextField>& money_text, const Main& m) {
    fitText(money_text, MyUtil::moneyText(m.money));
}

void SceneSteps::reloadMps(const std::shared_ptr<rt::TextField>& mps_text, const Main& m) {
    fitText(mps_text, MyUtil::mpsText(m.mps));
}

}  // namespace urno
