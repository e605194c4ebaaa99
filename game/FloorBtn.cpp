/*
 * Binds a floor's tap area to the "FloorBtn" layout and keeps its floor number.
 */
#include "game/FloorBtn.h"

#include "game/Layout.h"

namespace urno {

FloorBtn::FloorBtn(int32_t number) : myNumber(number) {
    layout::bind(*this, "FloorBtn");
}

}  // namespace urno
