/*
 * Sets a coin picture behind the number text, starts hidden, and parks itself at x 5000 when
 * deleted.
 */
#include "game/FeverNumEffect.h"

#include "game/FieldArt.h"

namespace urno {

FeverNumEffect::FeverNumEffect(const rt::Symbols& symbols, std::shared_ptr<rt::BitmapData> bitmapData)
    : NumEffectBase(symbols, "FeverNumEffect", OPAQUE_CNT, RISE) {
    // The coin sits under the text.
    auto coin = std::make_shared<rt::Bitmap>(std::move(bitmapData));
    coin->mouseEnabled = false;
    FieldArt::centre(*coin);
    // centre overwrites y, so the offset has to be added after it.
    coin->y += COIN_OFFSET_Y;
    addChildAt(coin, 0);
    visible = false;
}

void FeverNumEffect::_del() {
    NumEffectBase::_del();
    x = 5000;
}

}  // namespace urno
