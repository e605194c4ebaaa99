/*
 * Carries an amount of gold on a coin's flight. _set tosses the coin and stores the price, then
 * play_loop moves it according to stat: falling at 1, gliding to its target at 2. On arrival the
 * price goes to the field through pickCoin and _del parks the coin.
 */
#include "game/MainCoinEffect.h"

#include <cmath>

#include "core/MyUtil.h"
#include "game/CharaField.h"
#include "game/FieldArt.h"
#include "runtime/display/Fields.h"

namespace urno {

// The target's x is shifted by up to 10 either way per coin, so coins do not all converge on one
// point.
MainCoinEffect::MainCoinEffect(const rt::Symbols& symbols, CharaField* p, std::shared_ptr<rt::BitmapData> bitmapData)
    : rt::MovieClip(symbols),
      parentMC(p),
      COIN_GATHER_POSX(CharaField::COIN_GATHER_POSX + MyUtil::xGetRandom(-10, 10)),
      COIN_GATHER_POSY(CharaField::COIN_GATHER_POSY) {
    visible = false;
    mouseEnabled = false;
    mouseChildren = false;
    bmp_ = std::make_shared<rt::Bitmap>(std::move(bitmapData));
    bmp_->mouseEnabled = false;
    FieldArt::centre(*bmp_);
    addChild(bmp_);
}

void MainCoinEffect::_set(double p) {
    FieldArt::toss(*this);
    price = p;
}

void MainCoinEffect::_del() {
    stat = 0;
    visible = false;
    x = -5000;
}

void MainCoinEffect::play_loop() {
    if (stat == 1) {
        FieldArt::fall(*this, CharaField::FIELD_HEIGHT - 50);
    } else if (stat == 2) {
        // Each frame covers a fifth of the remaining distance, so the steps shrink and never quite
        // reach the target. Arrival is therefore judged by step size: 15 units away gives a step
        // of 3, which counts.
        double mx = (COIN_GATHER_POSX - x) / 5;
        double my = (COIN_GATHER_POSY - y) / 5;
        x += mx;
        y += my;
        if (std::abs(mx) <= ARRIVE_STEP && std::abs(my) <= ARRIVE_STEP) {
            if (parentMC) parentMC->pickCoin(price);
            _del();
        }
    }
}

nlohmann::json MainCoinEffect::fields() const {
    // Not printed: the display objects, parent and listener handles: the picture shows them.
    URNO_NOT_PRINTED(parentMC, bmp_);
    return URNO_FIELDS(stat, cnt, g, v0, speedY, speedX, COIN_GATHER_POSX, COIN_GATHER_POSY, price);
}

}  // namespace urno
