/*
 * Moves one hero around the devices of its beat, one step per frame. play_loop counts out a stay,
 * asks the floor to break the device halfway through, then picks a target with getNextUrnoNum and
 * walks there, sideways first and then up or down. _set and _del only switch display and stepping
 * on and off, so a hidden hero keeps its place and progress.
 */
#include "game/FloorYushaMC.h"

#include "core/MyUtil.h"
#include "game/Floor.h"
#include "game/Layout.h"
#include "game/Souchi.h"
#include "runtime/base/Num.h"
#include "runtime/display/ClassRegistry.h"
#include "runtime/display/Fields.h"

namespace urno {

// urnoNum is taken from urnoArray after beat has been moved into it. That works because the class
// declares urnoArray first; swapping the two declarations would read a vector that is not built
// yet.
FloorYushaMC::FloorYushaMC(const rt::Symbols& symbols, Floor* parentMC, int32_t number,
                           std::vector<std::shared_ptr<Souchi>> beat)
    : rt::MovieClip(symbols),
      myNumber(number),
      urnoArray(std::move(beat)),
      urnoNum(static_cast<int32_t>(urnoArray.size())),
      parentMC_(parentMC) {
    layout::bind(*this, "FloorYushaMC");
    mouseEnabled = false;
    mouseChildren = false;
    visible = false;
    lookNo = MyUtil::xGetRandom(0, YUSHA_TYPE_NUM - 1);
    std::string lookName = "YushaMC_" + std::to_string(lookNo);
    // When the library lacks the chosen look, the layout's own "_in" clip stays in use. It may be
    // missing too, which is why setMuki checks look_.
    if (symbols.library().hasClip(lookName)) {
        if (auto old = getChildByName("_in")) removeChild(old);
        look_ = rt::createClip(symbols, lookName);
        look_->name = "_in";
        addChild(look_);
    } else {
        look_ = std::dynamic_pointer_cast<rt::MovieClip>(getChildByName("_in"));
    }
    setMukiRandom();
    stopCntMax = MyUtil::xGetRandom(12, 24);
    // With an empty beat the hero stays where the layout put it, and play_loop leaves it alone.
    if (!urnoArray.empty()) standAt(*urnoArray[0]);
}

void FloorYushaMC::standAt(const Souchi& s) {
    // Just left of the device and in front of it.
    x = s.x - 50;
    y = s.y + 1;
}

void FloorYushaMC::_set() {
    stat = 1;
    visible = true;
}

void FloorYushaMC::_del() {
    stat = 0;
    visible = false;
}

void FloorYushaMC::setMuki() {
    if (look_) look_->gotoAndStop(mukiNo + 1);
}
void FloorYushaMC::setMukiRandom() {
    mukiNo = MyUtil::xGetRandom(0, 3);
    setMuki();
}
void FloorYushaMC::setMukiUp() {
    mukiNo = 0;
    setMuki();
}
void FloorYushaMC::setMukiRight() {
    mukiNo = 1;
    setMuki();
}
void FloorYushaMC::setMukiDown() {
    mukiNo = 2;
    setMuki();
}
void FloorYushaMC::setMukiLeft() {
    mukiNo = 3;
    setMuki();
}

// Starts at a random index and wraps around, so with five devices and a start of 3 the order is 3,
// 4, 0, 1, 2. The first device with stat 1 wins, which may be the one the hero is at; -1 means
// none is standing.
int32_t FloorYushaMC::getNextUrnoNum() const {
    if (urnoNum <= 0) return -1;
    int32_t from = MyUtil::xGetRandom(0, urnoNum - 1);
    for (int32_t i = from; i < urnoNum; ++i)
        if (urnoArray[static_cast<size_t>(i)]->stat == 1) return i;
    for (int32_t i = 0; i < from; ++i)
        if (urnoArray[static_cast<size_t>(i)]->stat == 1) return i;
    return -1;
}

void FloorYushaMC::play_loop() {
    if (stat == 0 || urnoNum <= 0) return;
    if (moveStat == 0) {
        if (stopCnt < stopCntMax) {
            // Integer division sets the moment: a stay of 15 smashes when stopCnt is 7, once per
            // stay.
            if (stopCnt == stopCntMax / 2 && parentMC_)
                parentMC_->breakSouchi(urnoArray[static_cast<size_t>(nowUrnoNum)]->getIndex());
            ++stopCnt;
        } else {
            stopCnt = 0;
            moveStat = 1;
            int32_t next = getNextUrnoNum();
            if (next >= 0) {
                nextUrnoNum = next;
                const Souchi& a = *urnoArray[static_cast<size_t>(nowUrnoNum)];
                const Souchi& b = *urnoArray[static_cast<size_t>(next)];
                // Only whole steps are walked: a distance of 70 gives 23 steps, or 69 pixels. The
                // sign of the count holds the direction.
                moveXCnt = rt::toInt32((b.x - a.x) / MOVE_SPEED);
                moveYCnt = rt::toInt32((b.y - a.y) / MOVE_SPEED);
            } else {
                // With no steps to walk, the next frame ends the move at nextUrnoNum, which still
                // equals nowUrnoNum, so the hero begins another stay at the same device.
                moveXCnt = 0;
                moveYCnt = 0;
            }
        }
        return;
    }
    if (moveXCnt != 0) {
        if (moveXCnt > 0) {
            x += MOVE_SPEED;
            --moveXCnt;
            setMukiRight();
        } else {
            x -= MOVE_SPEED;
            ++moveXCnt;
            setMukiLeft();
        }
    } else if (moveYCnt != 0) {
        if (moveYCnt > 0) {
            y += MOVE_SPEED;
            --moveYCnt;
            setMukiDown();
        } else {
            y -= MOVE_SPEED;
            ++moveYCnt;
            setMukiUp();
        }
    } else {
        moveStat = 0;
        stopCnt = 0;
        nowUrnoNum = nextUrnoNum;
        setMukiRight();
        stopCntMax = MyUtil::xGetRandom(12, 24);
        // Snapping to the device removes the remainder lost in the step counts, which would
        // otherwise add up from walk to walk.
        standAt(*urnoArray[static_cast<size_t>(nowUrnoNum)]);
    }
}

nlohmann::json FloorYushaMC::fields() const {
    // Not printed: the display objects, parent and listener handles: the picture shows them.
    URNO_NOT_PRINTED(urnoArray, parentMC_, look_);
    return URNO_FIELDS(stat, myNumber, YUSHA_TYPE_NUM, urnoNum, nowUrnoNum, nextUrnoNum, moveStat, mukiNo, stopCnt,
                       stopCntMax, MOVE_SPEED, moveXCnt, moveYCnt, lookNo);
}

}  // namespace urno
