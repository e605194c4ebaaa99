#include "game/YScroll.h"

#include <algorithm>
#include <cmath>

#include "runtime/base/Num.h"
#include "runtime/display/Fields.h"

namespace urno {

namespace {
// Our move and press handlers run before anything else the screen itself
// listens to, so every handler of that event sees the column already moved.
constexpr int kFirst = 1000;
}  // namespace

YScroll::YScroll(std::vector<rt::DisplayObjectPtr> list, rt::DisplayObjectContainer* parent, int32_t maxY, int32_t minY)
    : objList(std::move(list)), parentMC(parent), MAX_Y(maxY), MIN_Y(minY) {
    objStdYArray.reserve(objList.size());
    for (auto& o : objList) objStdYArray.push_back(o ? rt::toInt32(o->y) : 0);
}

YScroll::~YScroll() {
    _remove();
}

void YScroll::_start() {
    if (!parentMC || moveH_.active()) return;
    moveH_ = parentMC->addEventListener(
        rt::Event::MOUSE_MOVE, [this](rt::Event& e) { _tapMove(e.stageY); }, false, kFirst);
    downH_ = parentMC->addEventListener(
        rt::Event::MOUSE_DOWN, [this](rt::Event& e) { _tapDown(e.stageY); }, false, kFirst);
    outH_ = parentMC->addEventListener(rt::Event::ROLL_OUT, [this](rt::Event& e) {
        // Leaving the window carries no position: the finger was last seen
        // where the previous event put it.
        bool noPosition = e.stageX == 0 && e.stageY == 0 && e.localX == 0 && e.localY == 0;
        _tapOUT(noPosition ? lastPointerY_ : e.stageY);
    });
    upH_ = parentMC->addEventListener(rt::Event::MOUSE_UP, [this](rt::Event&) { _tapUp(); });
    noTouchH_ = parentMC->addEventListener(rt::Event::MOUSE_UP, [this](rt::Event&) { _noTouch(); });
    wheelH_ = parentMC->addEventListener(rt::Event::MOUSE_WHEEL, [this](rt::Event& e) { _wheel(e.delta); });
}

void YScroll::_remove() {
    moveH_.remove();
    downH_.remove();
    outH_.remove();
    upH_.remove();
    noTouchH_.remove();
    wheelH_.remove();
}

void YScroll::relocate() {
    if (objList.empty() || !objList[0]) return;
    double offset = objStdYArray[0] - objList[0]->y;
    for (size_t i = 1; i < objList.size(); ++i)
        if (objList[i]) objList[i]->y = objStdYArray[i] - offset;
}

void YScroll::_tapDown(double y) {
    lastPointerY_ = y;
    if (lockFlg == 1 || mouseDownFlg == 1 || zeroFlg != 0) return;
    movementY = 0;
    click_Y = def_click_Y = y;
    mouseDownFlg = 1;
}

void YScroll::dragStep(double y) {
    movementY = click_Y - y;
    if (!objList.empty() && objList[0]) objList[0]->y -= movementY;
    relocate();
}

void YScroll::_tapMove(double y) {
    lastPointerY_ = y;
    if (lockFlg == 1) return;
    if (mouseDownFlg == 1) {
        // A wobble of up to 10 units is still a tap.
        if (std::abs(rt::toInt32(def_click_Y - y)) <= 10) return;
        mouseDownFlg = 3;
    }
    if (mouseDownFlg == 3) {
        dragStep(y);
        click_Y = def_click_Y = y;
        if (zeroFlg == 0) loopMovementY = movementY;
    }
}

void YScroll::_tapOUT(double y) {
    if (lockFlg == 1) return;
    if (mouseDownFlg == 0) return;
    mouseDownFlg = 0;
    dragStep(y);
    click_Y = y;
    if (zeroFlg == 0) loopMovementY = movementY;
}

void YScroll::_tapUp() {
    if (lockFlg == 1) return;
    mouseDownFlg = 0;
}

void YScroll::_noTouch() {
    mouseDownFlg = 0;
}

void YScroll::_wheel(double delta) {
    // Not while a finger holds the column or it springs back from an end.
    if (lockFlg == 1 || mouseDownFlg != 0 || zeroFlg != 0) return;
    // A notch gives the speed of a brisk drag; the glide carries it about a
    // row's height. Turning on adds speed, turning back starts afresh.
    constexpr double kPerNotch = 6, kFastest = 60;
    double push = -delta * kPerNotch;
    double speed = loopMovementY * push > 0 ? loopMovementY + push : push;
    loopMovementY = std::clamp(speed, -kFastest, kFastest);
    // The glide needs a last step of at least a unit, or it takes the
    // column as held still.
    movementY = std::copysign(std::max(1.0, std::abs(loopMovementY)), loopMovementY);
}

void YScroll::play_loop() {
    if (lockFlg == 1 || objList.empty() || !objList[0]) return;
    rt::DisplayObject& lead = *objList[0];
    if (mouseDownFlg == 0 && zeroFlg == 0) {
        if (lead.y > MAX_Y) {
            loopMovementY = (lead.y - MAX_Y) / 8;
            zeroFlg = 1;
        } else if (lead.y < MIN_Y) {
            loopMovementY = (lead.y - MIN_Y) / 8;
            zeroFlg = 2;
        }
    }
    if (loopMovementY == 0 || mouseDownFlg != 0) return;
    if (zeroFlg == 0) {
        loopMovementY *= 0.95;
        if (rt::toInt32(std::abs(movementY)) == 0) {
            // The finger stopped before letting go: no glide.
            movementY = 0;
            return;
        }
        if (loopMovementY > -0.1 && loopMovementY < 0.1) loopMovementY = 0;
    }
    if (zeroFlg == 1 && lead.y < MAX_Y + 5) {
        zeroFlg = 3;
        loopMovementY = lead.y - MAX_Y;
    } else if (zeroFlg == 2 && lead.y > MIN_Y - 5) {
        zeroFlg = 3;
        loopMovementY = lead.y - MIN_Y;
    }
    lead.y -= loopMovementY;
    if (zeroFlg == 3) {
        loopMovementY = 0;
        zeroFlg = 0;
    }
    relocate();
}

void YScroll::setStdPosition() {
    loopMovementY = 0;
    zeroFlg = 0;
    if (!objList.empty() && objList[0]) objList[0]->y = objStdYArray[0];
    relocate();
}

void YScroll::_unlock() {
    lockFlg = 0;
    mouseDownFlg = 0;
    loopMovementY = 0;
    zeroFlg = 0;
}

nlohmann::json YScroll::fields() const {
    // Not printed: the scrolled objects, parent and listener handles; lastPointerY_ is left out so recorded outputs
    // stay as they are.
    URNO_NOT_PRINTED(objList, parentMC, moveH_, downH_, outH_, upH_, noTouchH_, wheelH_, lastPointerY_);
    return URNO_FIELDS(MAX_Y, MIN_Y, objStdYArray, mouseDownFlg, zeroFlg, loopMovementY, movementY, click_Y,
                       def_click_Y, lockFlg);
}

}  // namespace urno
