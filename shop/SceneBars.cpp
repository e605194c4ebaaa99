/*
 * Finds the parts of two bars once, in bind, and afterwards works on the kept pointers to switch
 * marks on and off. The bars must therefore be bound before a mark is shown. The functions that
 * leave the screen or open a page are static and need only Main.
 */
#include "shop/SceneBars.h"

#include <string>

#include "core/BuildSettings.h"
#include "core/Main.h"
#include "core/MyUtil.h"
#include "game/Layout.h"
#include "game/SceneSteps.h"
#include "runtime/display/TextField.h"
#include "shop/SceneAds.h"

namespace urno {

namespace {

using layout::childOf;
using layout::setVisible;

}  // namespace

void SceneBars::bind(const rt::DisplayObjectPtr& info_bar, const rt::DisplayObjectPtr& menu_bar) {
    auto in = childOf(info_bar, "_in");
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

// The caller owns feverStat and passes it in on each call. The call that finds a fever only sets
// it to 1; the mark appears on the next call, and later calls just show it again. Nothing here
// sets it back to 0 or hides the mark.
void SceneBars::feverCheck(Main& m, int32_t& feverStat) const {
    if (feverStat == 0) {
        if (SceneSteps::feverCheck(m)) feverStat = 1;
    } else if (feverStat == 1) {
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
    MyUtil::webOpen(m.runtime(), BuildSettings::privacyPage(m.runtime(), m.web_host));
}

}  // namespace urno
