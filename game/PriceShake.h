#pragma once
#include <cstdint>

#include "core/MyUtil.h"
#include "runtime/display/DisplayObject.h"

namespace urno {

// The price text's shake after a buy the gold cannot pay, shared by the
// floor's popup and the shop's: for `frames` frames the text stands 3 px off
// its home towards one of four corners, never the same corner twice running,
// then the shake ends. Called once a frame while `failFlg` is 1; true on the
// frame the shake ends (the flags are cleared then), when the caller puts the
// text home and gives it its colour back.
inline bool shakePrice(int32_t& failFlg, int32_t& failDispCnt, int32_t& preRndNum, int32_t frames,
                       rt::DisplayObject* text, double homeX, double homeY) {
    if (failDispCnt >= frames) {
        failFlg = 0;
        failDispCnt = 0;
        return true;
    }
    ++failDispCnt;
    int32_t r;
    do {
        r = MyUtil::xGetRandom(0, 3);
    } while (r == preRndNum);
    preRndNum = r;
    static constexpr int32_t dx[4] = {3, -3, 3, -3}, dy[4] = {3, -3, -3, 3};
    if (text) {
        text->x = homeX + dx[r];
        text->y = homeY + dy[r];
    }
    return false;
}

}  // namespace urno
