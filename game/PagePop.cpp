/*
 * Common part of the pages that a close button takes away. A subclass shows the page and calls
 * listenToClose; a press then goes through closeThroughScreen, which the subclass defines, while
 * _close does the actual hiding.
 */
#include "game/PagePop.h"

#include "game/GameScene.h"
#include "game/Layout.h"

namespace urno {

PagePop::PagePop(const rt::Symbols& symbols, const std::string& symbol) : rt::MovieClip(symbols) {
    layout::bind(*this, symbol);
    close_btn = layout::child<rt::DisplayObject>(*this, "close_btn");
    visible = false;
}

PagePop::~PagePop() {
    closeH_.remove();
}

void PagePop::listenToClose() {
    // Drops the former listener first, so one press never closes twice.
    closeH_.remove();
    closeH_ = close_btn->addEventListener(rt::Event::MOUSE_DOWN, [this](rt::Event&) { _close_btn(); });
}

void PagePop::_close() {
    stat = 0;
    visible = false;
    closeH_.remove();
}

void PagePop::_close_btn() {
    if (!parentMC_) return;
    parentMC_->playSE("clickSound");
    closeThroughScreen(*parentMC_);
}

}  // namespace urno
