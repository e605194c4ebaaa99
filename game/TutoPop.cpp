/*
 * _open shows a page and listens on its close button; a press is passed to the parent given by
 * _set, and ignored without one.
 */
#include "game/TutoPop.h"

#include "game/GameScene.h"
#include "game/Layout.h"

namespace urno {

TutoPop::TutoPop() {
    layout::bind(*this, "TutoPop");
    close_btn = layout::child<rt::DisplayObject>(*this, "close_btn");
    stop();
    visible = false;
}

TutoPop::~TutoPop() {
    closeH_.remove();
}

void TutoPop::_open(int32_t n) {
    stat = 1;
    visible = true;
    gotoAndStop(n + 1);
    // A page may bring its own close button.
    close_btn = layout::child<rt::DisplayObject>(*this, "close_btn");
    // The old listener may sit on another page's button, so it is removed before the new one is
    // added.
    closeH_.remove();
    closeH_ = close_btn->addEventListener(rt::Event::MOUSE_DOWN, [this](rt::Event&) { _close_btn(); });
}

void TutoPop::_close() {
    stat = 0;
    visible = false;
    closeH_.remove();
}

void TutoPop::_close_btn() {
    if (!parentMC_) return;
    parentMC_->playSE("clickSound");
    parentMC_->closeTutoPop();
}

}  // namespace urno
