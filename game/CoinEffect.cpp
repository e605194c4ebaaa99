/*
 * Runs one reusable coin that is built hidden, started by _set, moved one step per play_loop call,
 * and idle again after its last step or an early _del.
 */
#include "game/CoinEffect.h"

#include <algorithm>

#include "game/Layout.h"
#include "runtime/display/Fields.h"

namespace urno {

CoinEffect::CoinEffect(const rt::Symbols& symbols, rt::DisplayObjectContainer*, int32_t number,
                       std::shared_ptr<rt::BitmapData> bitmapData)
    : rt::MovieClip(symbols), myNumber(number) {
    layout::bind(*this, "CoinEffect");
    mouseEnabled = false;
    mouseChildren = false;
    if (bitmapData) {
        removeChildren();  // every coin shares the screen's one coin picture
        auto bm = std::make_shared<rt::Bitmap>(std::move(bitmapData));
        bm->name = "bitmap";
        addChild(bm);
        layout::centre(*bm);
    }
    visible = false;
}

// Position is left alone, and a full run ends 24 * 3 = 72 pixels higher, so a reused coin needs
// its y set again.
void CoinEffect::_set() {
    stat = 1;
    dispCnt = 0;
    visible = true;
    alpha = 1;
}

void CoinEffect::_del() {
    stat = 0;
    visible = false;
}

void CoinEffect::play_loop() {
    if (stat != 1) return;
    if (dispCnt < DISP_CNT_MAX) {
        ++dispCnt;
        y -= 3;
        // Fading takes steps 13 to 22; the clamp stops alpha going negative on steps 23 and 24.
        if (dispCnt >= 13) alpha = std::max(0.0, alpha - 0.1);
    } else {
        dispCnt = 0;
        visible = false;
        stat = 0;
    }
}

nlohmann::json CoinEffect::fields() const {
    return URNO_FIELDS(stat, myNumber, dispCnt, DISP_CNT_MAX);
}

}  // namespace urno
