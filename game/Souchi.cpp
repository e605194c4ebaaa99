/*
 * Runs a device through its cycle of standing, smashed, resting and standing again. _set puts it
 * up, _break smashes it, and play_loop times the way back. Picture 0 is the whole device, and the
 * later ones are broken looks.
 */
#include "game/Souchi.h"

#include "core/MyUtil.h"
#include "game/Layout.h"
#include "runtime/display/Fields.h"

namespace urno {

Souchi::Souchi(const rt::Symbols& symbols, Floor*, int32_t number,
               std::vector<std::shared_ptr<rt::BitmapData>> bitmapArray)
    : rt::MovieClip(symbols), myNumber(number) {
    layout::bind(*this, "Souchi");
    mouseEnabled = false;
    mouseChildren = false;
    if (bitmapArray.size() >= 2) {
        removeChildren();  // the floor's own pictures replace what the clip was drawn with
        bitmapDataArray = std::move(bitmapArray);
    } else {
        auto blue = rt::BitmapData::solid(65, 65, 0xFF0000FF);
        // Two pictures even here, because _break needs at least one after picture 0.
        bitmapDataArray = {blue, rt::BitmapData::solid(65, 65, 0xFF0000FF)};
    }
    bm_ = std::make_shared<rt::Bitmap>();
    bm_->name = "bitmap";
    addChild(bm_);
    showPicture(0);
    visible = false;
}

void Souchi::showPicture(int32_t k) {
    if (k < 0 || k >= static_cast<int32_t>(bitmapDataArray.size())) return;
    pictureNo = k;
    bm_->bitmapData = bitmapDataArray[static_cast<size_t>(k)];
    // Centred anew each time, as the pictures may differ in size.
    layout::centre(*bm_);
}

void Souchi::_set() {
    // A device caught mid-smash stands again but keeps its broken picture
    // until it is smashed once more.
    stat = 1;
    visible = true;
}

void Souchi::_del() {
    stat = 0;
    visible = false;
}

bool Souchi::_break() {
    // Only a standing device can be smashed; false tells the caller that nothing changed.
    if (stat != 1) return false;
    stat = 2;
    int32_t count = static_cast<int32_t>(bitmapDataArray.size());
    // With four pictures, the broken one is drawn from 1 to 3.
    showPicture(count == 2 ? 1 : MyUtil::xGetRandom(1, count - 1));
    dispCnt = 0;
    return true;
}

// After a smash, call 97 brings back the whole picture and call 110 makes it breakable again.
// Hidden and standing devices are left alone.
void Souchi::play_loop() {
    if (stat == 2) {
        if (dispCnt < DISP_CNT_MAX) {
            ++dispCnt;
        } else {
            dispCnt = 0;
            stat = 3;
            showPicture(0);
        }
    } else if (stat == 3) {
        if (dispCnt < REST_CNT_MAX) {
            ++dispCnt;
        } else {
            dispCnt = 0;
            stat = 1;
        }
    }
}

nlohmann::json Souchi::fields() const {
    // Not printed: the bitmap: the picture shows it.
    URNO_NOT_PRINTED(bm_);
    nlohmann::json j = URNO_FIELDS(stat, myNumber, dispCnt, DISP_CNT_MAX, pictureNo);
    j["pictureNum"] = bitmapDataArray.size();
    return j;
}

}  // namespace urno
