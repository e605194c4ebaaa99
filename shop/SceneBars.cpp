/*
 * Keeps the info bar and menu bar of a screen in step with Main. A screen calls bind once, and the
 * non-static methods then work on the parts it found, reading the amounts from Main anew on each
 * call. The static methods need no bind, because they act on Main and on whatever object they are
 * handed.
 */
#include "shop/SceneBars.h"

#include <string>

#include "core/BuildSettings.h"
#include "core/Main.h"
#include "game/Layout.h"
#include "core/MyUtil.h"
#include "game/TextFit.h"
#include "runtime/display/TextField.h"
#include "shop/SceneAds.h"

namespace urno {

namespace {

using layout::childOf;
using layout::setVisible;

}  // namespace

void SceneBars::bind(const rt::DisplayObjectPtr& info_bar, const rt::DisplayObjectPtr& menu_bar) {
    auto in = childOf(info_bar, "_in");
    // The cast gives null when the child is missing or is no text field, so both text members may
    // be null after bind.
    money_text = std::dynamic_pointer_cast<rt::TextField>(childOf(in, "money_text"));
    mps_text = std::dynamic_pointer_cast<rt::TextField>(childOf(in, "mps_text"));
    jisha_icon = childOf(in, "jisha_icon");
    p_btn = childOf(in, "p_btn");
    game_btn = childOf(menu_bar, "game_btn");
    shop_btn = childOf(menu_bar, "shop_btn");
    data_btn = childOf(menu_bar, "data_btn");
}

void SceneBars::showSelected(bool game, bool shop, bool data) const {
    setVisible(childOf(game_btn, "select_mark"), game);
    setVisible(childOf(shop_btn, "select_mark"), shop);
    setVisible(childOf(data_btn, "select_mark"), data);
}

void SceneBars::showInfoMark(const rt::DisplayObjectPtr& menuBtn) const {
    setVisible(childOf(menuBtn, "info_mark"), true);
}

void SceneBars::reloadMoney(const Main& m) const {
    fitText(money_text, MyUtil::moneyText(m.money));
}

void SceneBars::reloadMps(const Main& m) const {
    fitText(mps_text, MyUtil::mpsText(m.mps));
}

// Moves culcFlg from 1 to 2 on one call and from 2 to 3 on the next. Returning true in between
// ends the caller's frame, which lets the cover appear before culcTimeMoney runs. With other
// values it changes nothing and returns false.
bool SceneBars::culcStep(Main& m, const rt::DisplayObjectPtr& culc_mc) {
    if (m.culcFlg == 1) {
        setVisible(culc_mc, true);
        m.culcFlg = 2;
        m.ad_chudan_all();
        return true;
    }
    if (m.culcFlg == 2) {
        m.culcTimeMoney();
        m.culcFlg = 3;
        setVisible(culc_mc, false);
        m.ad_active_all();
        return true;
    }
    return false;
}

void SceneBars::feverCheck(Main& m, int32_t& feverStat) const {
    if (feverStat == 0) {
        if (m.checkFeverTime()) {
            if (m.feverInfoFlg == 0) {
                m.feverInfoFlg = 1;
                m.saveFeverInfoFlg();
                m.playSE("infoSound");
            }
            feverStat = 1;
        }
    } else if (feverStat == 1) {
        // Runs from the call after feverStat became 1, and again on each later one; nothing here
        // sets feverStat back to 0.
        showInfoMark(game_btn);
    }
}

void SceneBars::toGame(Main& m) {
    m.playSE("clickSound");
    m.toGame();  // the calling screen is gone after this
}

void SceneBars::openAppJisha(Main& m) {
    m.playSE("clickSound");
    m.call_appJisha_start();
    sceneads::startAppJisha(m);
}

void SceneBars::openPrivacy(Main& m) {
    MyUtil::webOpen(BuildSettings::privacyPage(m.web_host));
}

}  // namespace urno
