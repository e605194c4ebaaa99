/*
 * Binds each tap area to its layout and keeps its row number.
 */
#include "game/FloorBtn.h"

#include "game/Layout.h"

namespace urno {

FloorBtn::FloorBtn(const rt::Symbols& symbols, int32_t number) : rt::MovieClip(symbols), myNumber(number) {
    layout::bind(*this, "FloorBtn");
}

}  // namespace urno
