#pragma once
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/display/DisplayObjectContainer.h"

namespace urno {

// Drags a tall column of objects up and down with the finger, lets it glide
// on after release and springs it back when pulled past either end. Only the
// lead (element 0) is moved; the others follow at their standard offsets.
class YScroll {
public:
    YScroll(std::vector<rt::DisplayObjectPtr> objList, rt::DisplayObjectContainer* parentMC, int32_t MAX_Y,
            int32_t MIN_Y);
    ~YScroll();
    YScroll(const YScroll&) = delete;
    YScroll& operator=(const YScroll&) = delete;

    std::vector<rt::DisplayObjectPtr> objList;
    rt::DisplayObjectContainer* parentMC;
    int32_t MAX_Y, MIN_Y;
    std::vector<int32_t> objStdYArray;
    int32_t mouseDownFlg = 0;  // 0 up, 1 pressed, 3 dragging
    int32_t zeroFlg = 0;       // 0 free, 1 back to MAX_Y, 2 back to MIN_Y, 3 last step
    double loopMovementY = 0;
    double movementY = 0;
    double click_Y = 0, def_click_Y = 0;
    int32_t lockFlg = 0;

    void _start();
    void _remove();
    void play_loop();
    void relocate();
    bool isScrolling() const { return loopMovementY * loopMovementY >= 4; }
    void setStdPosition();
    void _lock() { lockFlg = 1; }
    void _unlock();

    // The pointer handlers, by stage y (the tests drive them directly too).
    void _tapDown(double stageY);
    void _tapMove(double stageY);
    void _tapOUT(double stageY);
    void _tapUp();
    void _noTouch();
    // A wheel turn (or a touchpad's two-finger scroll) of `delta` notches,
    // positive scrolling up: a flick of the column.
    void _wheel(double delta);

    nlohmann::json fields() const;

private:
    void dragStep(double y);
    rt::ListenerHandle moveH_, downH_, outH_, upH_, noTouchH_, wheelH_;
    double lastPointerY_ = 0;
};

}  // namespace urno
