/*
 * Binds the bar to its layout, looks up its texts and buttons, then switches off pointer input
 * around the two buttons.
 */
#include "game/InfoBar.h"

#include "game/Layout.h"

namespace urno {

InfoBar::InfoBar(const rt::Symbols& symbols) : rt::MovieClip(symbols) {
    layout::bind(*this, "InfoBar");
    _in = layout::child<rt::MovieClip>(*this, "_in");
    money_text = layout::child<rt::TextField>(*_in, "money_text");
    mps_text = layout::child<rt::TextField>(*_in, "mps_text");
    p_btn = layout::child<rt::MovieClip>(*_in, "p_btn");
    jisha_icon = layout::child<rt::MovieClip>(*_in, "jisha_icon");
    if (auto b = _in->getChildByName("p_btn")) p_btn = b;
    if (auto b = _in->getChildByName("jisha_icon")) jisha_icon = b;
    letTouchesThrough();
}

namespace {
void deafen(rt::DisplayObject& o, const rt::DisplayObject* keep1, const rt::DisplayObject* keep2) {
    // Returning before the recursion leaves a kept button's whole subtree untouched. mouseChildren
    // is not cleared on the containers, as that would silence the buttons too.
    if (&o == keep1 || &o == keep2) return;
    o.mouseEnabled = false;
    if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(&o))
        for (auto& k : c->children()) deafen(*k, keep1, keep2);
}
}  // namespace

void InfoBar::letTouchesThrough() {
    // Plates and texts let a touch through to what lies beneath the bar.
    deafen(*this, p_btn.get(), jisha_icon.get());
    money_text->mouseEnabled = false;
    mps_text->mouseEnabled = false;
}

}  // namespace urno
