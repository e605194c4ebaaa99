/*
 * Runs an invite popup that is hidden and shown again rather than rebuilt. popOpen plays it from
 * frame 2, and both buttons stay deaf until ready() finds it open and on its last frame. The add
 * button opens a web page and leaves the popup open, while the back button hides it. popRemove is
 * the end of its use, since it drops the Main pointer and the children.
 */
#include "shop/LinePop.h"

#include "core/BuildSettings.h"
#include "core/Main.h"
#include "core/MyUtil.h"
#include "runtime/display/Fields.h"

namespace urno {

LinePop::LinePop(const rt::Symbols& symbols, std::string okSE, std::string noSE)
    : rt::MovieClip(symbols, "LinePop"),
      okSeStr(std::move(okSE)),
      noSeStr(std::move(noSE)),
      parentMC_(Main::getInstance()) {
    if (auto dialog = child<rt::DisplayObjectContainer>("dialogMC")) {
        if (auto add = dialog->getChildByName("addBtn"))
            addH_ = add->addEventListener(rt::Event::MOUSE_UP, [this](rt::Event&) { _addBtn(); });
        if (auto back = dialog->getChildByName("backBtn"))
            backH_ = back->addEventListener(rt::Event::MOUSE_UP, [this](rt::Event&) { _backBtn(); });
    }
}

LinePop::~LinePop() {
    // The callbacks hold a bare `this`, so they must be gone before the object is.
    addH_.remove();
    backH_.remove();
}

std::string LinePop::inviteUrl(const std::string& domain, int32_t appID) {
    return "https://" + domain + "/qx-friend?" + std::to_string(appID) + "-banner";
}

void LinePop::playSE(const std::string& name) {
    if (!name.empty() && parentMC_) parentMC_->playSE(name);
}

void LinePop::popOpen() {
    // Without this, a second call would restart the animation and the buttons would stop answering
    // until it ended.
    if (stat == 1) return;
    playSE(okSeStr);
    stat = 1;
    visible = true;
    x = 0;
    y = 0;
    gotoAndPlay(2);
}

void LinePop::_addBtn() {
    if (!ready()) return;
    playSE(okSeStr);
    if (parentMC_)
        MyUtil::webOpen(parentMC_->runtime(), BuildSettings::placeholderHost(parentMC_->domain)
                                                  ? BuildSettings::noServerPage(parentMC_->runtime())
                                                  : inviteUrl(parentMC_->domain, parentMC_->appID));
}

void LinePop::_backBtn() {
    if (!ready()) return;
    playSE(noSeStr);
    stat = 0;
    visible = false;
    // Hiding also moves the popup aside; popOpen sets x back to 0.
    x = 3000;
}

void LinePop::popRemove() {
    addH_.remove();
    backH_.remove();
    parentMC_ = nullptr;
    removeChildren();
}

nlohmann::json LinePop::fields() const {
    // Not printed: the parent and listener handles.
    URNO_NOT_PRINTED(parentMC_, addH_, backH_);
    return URNO_FIELDS(stat, okSeStr, noSeStr);
}

}  // namespace urno
