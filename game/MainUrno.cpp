/*
 * Shows one pot from two picture lists, whole and broken, both indexed by typeNo. _set picks the
 * kind and shows it whole, _crash swaps in the broken picture of the same kind, and _del hides it.
 */
#include "game/MainUrno.h"

#include "game/FieldArt.h"
#include "runtime/display/Fields.h"

namespace urno {

MainUrno::MainUrno(const rt::Symbols& symbols, CharaField* p, int32_t n, const Pictures* a, const Pictures* a2)
    : rt::MovieClip(symbols), parentMC(p), myNumber(n), whole_(a), broken_(a2) {
    visible = false;
    mouseEnabled = false;
    mouseChildren = false;
    bmp_ = std::make_shared<rt::Bitmap>();
    bmp_->mouseEnabled = false;
    addChild(bmp_);
    show(whole_);
}

void MainUrno::show(const Pictures* pics) {
    // With no list or no entry for this kind, the previous picture stays.
    if (!pics || typeNo < 0 || typeNo >= static_cast<int32_t>(pics->size())) return;
    bmp_->bitmapData = (*pics)[static_cast<size_t>(typeNo)];
    // Centred again after each swap, since the offset depends on the picture's size.
    FieldArt::centre(*bmp_);
}

void MainUrno::_set(int32_t t) {
    // An unknown kind leaves the pot's state and picture unchanged.
    if (!whole_ || t < 0 || t >= static_cast<int32_t>(whole_->size())) return;
    typeNo = t;
    stat = 1;
    show(whole_);
    visible = true;
}

void MainUrno::_crash() {
    stat = 2;
    show(broken_);
    visible = true;
}

void MainUrno::_del() {
    stat = 0;
    visible = false;
}

nlohmann::json MainUrno::fields() const {
    // Not printed: the display objects, parent and listener handles: the picture shows them.
    URNO_NOT_PRINTED(parentMC, whole_, broken_, bmp_);
    return URNO_FIELDS(myNumber, stat, typeNo);
}

}  // namespace urno
