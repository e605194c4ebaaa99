/*
 * Listens for the close button only while the page is open, and passes a press on to the scene,
 * which does the closing.
 */
#include "game/HelpPop.h"

#include "game/GameScene.h"
#include "game/Layout.h"

namespace urno {

HelpPop::HelpPop() {
    layout::bind(*this, "HelpPop");
    close_btn = layout::child<rt::DisplayObject>(*this, "close_btn");
    visible = false;
}

HelpPop::~HelpPop() {
    closeH_.remove();
}

void HelpPop::_open() {
    stat = 1;
    visible = true;
    // Dropping the old handle first keeps a repeated open from leaving two listeners.
    closeH_.remove();
    closeH_ = close_btn->addEventListener(rt::Event::MOUSE_DOWN, [this](rt::Event&) { _close_btn(); });
}

void HelpPop::_close() {
    stat = 0;
    visible = false;
    closeH_.remove();
}

void HelpPop::_close_btn() {
    if (!parentMC_) return;
    parentMC_->playSE("clickSound");
    parentMC_->closeHelpPop();
}

}  // namespace urno
